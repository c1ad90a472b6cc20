#pragma once
// A modal runner for window tests: records every dialog and message box that
// would be shown, answers message boxes from a script (Yes/OK unless told),
// and can run an action while a window is "open".

#include "ui/ModalRunner.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QStringList>
#include <deque>
#include <functional>

namespace quorvel::testing {

class RecordingRunner : public ModalRunner {
public:
    int runDialog(QDialog& dialog) override
    {
        dialogs << dialog.objectName() + QLatin1Char(':') + dialog.windowTitle();
        if (onDialog)
            onDialog(dialog);
        return dialogResult;
    }
    int runMessageBox(QMessageBox& box) override
    {
        messages << box.text();
        titles << box.windowTitle();
        icons << box.icon();
        defaultButtons << (box.defaultButton() ? box.standardButton(box.defaultButton()) : QMessageBox::NoButton);
        if (onMessage)
            onMessage(box);
        if (!answers.empty()) {
            const int a = answers.front();
            answers.pop_front();
            return a;
        }
        return box.standardButtons().testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    }

    QStringList dialogs;
    QStringList messages;
    QStringList titles;
    QList<QMessageBox::Icon> icons;
    QList<QMessageBox::StandardButton> defaultButtons;
    std::deque<int> answers;
    int dialogResult = QDialog::Rejected;
    std::function<void(QDialog&)> onDialog;
    std::function<void(QMessageBox&)> onMessage;
};

} // namespace quorvel::testing
