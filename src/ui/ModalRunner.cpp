#include "ui/ModalRunner.h"

#include "core/Context.h"

namespace quorvel {

int showProgramMessage(ModalRunner& runner, QWidget* parent, const QString& text,
                       QMessageBox::Icon icon)
{
    QMessageBox box(icon, QString::fromLatin1(kProgramTitle), text, QMessageBox::Ok, parent);
    return runner.runMessageBox(box);
}

} // namespace quorvel
