/*
 * Builds two arrow buttons stacked with no margin or spacing, each a fixed 18 by 12 pixels, and
 * passes their clicks on as upClicked and downClicked; the spinner keeps no value of its own.
 */
#include "settings/UpDownSpinner.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

UpDownSpinner::UpDownSpinner(const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_up = new QToolButton(this);
    m_up->setObjectName(QStringLiteral("up"));
    m_up->setArrowType(Qt::UpArrow);
    m_up->setFixedSize(18, 12);
    m_down = new QToolButton(this);
    m_down->setObjectName(QStringLiteral("down"));
    m_down->setArrowType(Qt::DownArrow);
    m_down->setFixedSize(18, 12);
    layout->addWidget(m_up);
    layout->addWidget(m_down);
    connect(m_up, &QToolButton::clicked, this, &UpDownSpinner::upClicked);
    connect(m_down, &QToolButton::clicked, this, &UpDownSpinner::downClicked);
}

} // namespace quorvel
