/*
 * A dialog with one list in a fixed-pitch font, refilled from a text each time it is opened. The
 * list starts at the design size and afterwards follows only the window's width.
 */
#include "ui/AuditTrailWindow.h"

#include <QFont>
#include <QListWidget>
#include <QResizeEvent>

namespace quorvel {

namespace {
constexpr int kDesignWidth = 760;
constexpr int kDesignHeight = 480;
} // namespace

AuditTrailWindow::AuditTrailWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAuditTrail"));
    setWindowTitle(QStringLiteral("Audit Trail"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstAuditTrail"));
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    m_list->setFont(font);
    // The list is placed by geometry rather than by a layout, which is why resizeEvent has to
    // widen it by hand.
    m_list->setGeometry(0, 0, kDesignWidth, kDesignHeight);
    resize(kDesignWidth, kDesignHeight);
}

void AuditTrailWindow::fill(const QString& caption, const QString& text)
{
    setWindowTitle(caption);
    m_list->clear();
    if (!text.isEmpty())
        m_list->addItems(text.split(QStringLiteral("\r\n")));
}

void AuditTrailWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Only the width follows the window; the list keeps its height.
    if (event->size().width() > 100)
        m_list->resize(event->size().width(), m_list->height());
}

} // namespace quorvel
