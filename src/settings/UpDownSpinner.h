#pragma once
// An up-down spinner: two arrow buttons that only report clicks; the value
// lives in the caption beside it. The main window and the settings window
// both use it.

#include <QWidget>

class QToolButton;

namespace quorvel {

class UpDownSpinner : public QWidget {
    Q_OBJECT
public:
    UpDownSpinner(const QString& name, QWidget* parent = nullptr);
    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

signals:
    void upClicked();
    void downClicked();

private:
    QToolButton* m_up;
    QToolButton* m_down;
};

} // namespace quorvel
