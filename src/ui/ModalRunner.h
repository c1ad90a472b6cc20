#pragma once
// Where the windows show something modally. The real runner spins the
// dialog's own event loop (the processing timer can fire inside it); tests
// put in one that records what would be shown and answers at once.

#include <QDialog>
#include <QMessageBox>

namespace quorvel {

class ModalRunner {
public:
    virtual ~ModalRunner() = default;
    virtual int runDialog(QDialog& dialog) { return dialog.exec(); }
    virtual int runMessageBox(QMessageBox& box) { return box.exec(); }
};

// A message box with the program's title and an OK button.
int showProgramMessage(ModalRunner& runner, QWidget* parent, const QString& text,
                       QMessageBox::Icon icon = QMessageBox::NoIcon);
// The same with a title of the caller's own.
int showTitledMessage(ModalRunner& runner, QWidget* parent, const QString& text, const QString& title,
                      QMessageBox::Icon icon = QMessageBox::NoIcon);

} // namespace quorvel
