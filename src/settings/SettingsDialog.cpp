#include "settings/SettingsDialog.h"

#include "core/Context.h"
#include "core/AppState.h"
#include "core/PasswordScrambling.h"
#include "core/Person.h"
#include "core/Settings.h"
#include "core/SettingsFile.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quorvel {

SettingsDialog::SettingsDialog(Context& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_code(new QLineEdit(this)), m_newPassword(new QLineEdit(this))
{
    setWindowTitle(QLatin1String(kProgramTitle));
    setObjectName(QStringLiteral("frmParameters"));
    m_code->setObjectName(QStringLiteral("txtPasscode"));
    m_code->setText(ctx.settings.txtPasscode);
    m_newPassword->setObjectName(QStringLiteral("txtNewPassword"));
    m_newPassword->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Tirovan Code"), m_code);
    form->addRow(QStringLiteral("New password"), m_newPassword);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SettingsDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void SettingsDialog::accept()
{
    QString code = m_code->text().remove(QLatin1Char(' '));
    if (!m_newPassword->text().isEmpty()) {
        const Status scrambled = scramblePassword(m_newPassword->text(), code);
        if (!scrambled) {
            m_ctx.person.showMessage(scrambled.errorText());
            return;
        }
    }
    Settings changed = m_ctx.settings;
    changed.txtPasscode = code;
    const Status written = writeSettingsFile(settingsFilePath(m_ctx.programFolder), changed);
    if (!written) {
        m_ctx.person.showMessage(QStringLiteral("The settings were not saved: ") + written.errorText());
        return;
    }
    changed.DatabasePassword = passwordFromStoredCode(m_ctx, code);
    m_ctx.settings = changed;
    m_ctx.person.showMessage(QLatin1String(kSettingsSavedMessage));
    m_ctx.state.SettingsChanged = true;
    QDialog::accept();
}

} // namespace quorvel
