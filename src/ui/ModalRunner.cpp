/*
 * Shows a message box with an OK button through the ModalRunner, so a test runner can answer it.
 * showProgramMessage only adds the program's title and forwards to showTitledMessage.
 */
#include "ui/ModalRunner.h"

#include "core/Context.h"

namespace quorvel {

int showProgramMessage(ModalRunner& runner, QWidget* parent, const QString& text, QMessageBox::Icon icon)
{
    return showTitledMessage(runner, parent, text, QString::fromLatin1(kProgramTitle), icon);
}

int showTitledMessage(ModalRunner& runner, QWidget* parent, const QString& text, const QString& title,
                      QMessageBox::Icon icon)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    return runner.runMessageBox(box);
}

} // namespace quorvel
