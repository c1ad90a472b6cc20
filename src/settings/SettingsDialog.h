#pragma once
// The settings window "Parameter Setup" (frmParameters): every setting of
// tirovan.ini in a main area and eleven tabs. Opening it fills the controls
// from the settings in memory; "Accept" copies them back, rewrites the file,
// says that the program will close and marks the settings changed; "Cancel"
// leaves the file alone. The test and maintenance buttons call the
// SettingsCommands given, and are disabled where none is given.

#include <QDialog>
#include <memory>
#include <optional>

namespace quorvel {

struct Context;
class SettingsCommands;
class SettingsControls;

class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SettingsDialog(Context& ctx, SettingsCommands* commands = nullptr, QWidget* parent = nullptr);
    ~SettingsDialog() override;

private:
    void Form_Load();
    void tellLinesNotRead();
    void connectHandlers();
    void cmdAccept_Click();
    void chkProgressProcessDifferentWebSitesBasedOnAccountPrefix_Click();
    void txtTirovanX_Change();
    void txtNewPassword_Change();
    void validatePriority(const char* box);

    Context& m_ctx;
    SettingsCommands* m_commands;
    std::unique_ptr<SettingsControls> m_controls;
    QString m_previousNewCustomerPrefix;
    // What the code box held before a new password was typed; none while
    // the new-password box is empty.
    std::optional<QString> m_codeBeforeNewPassword;
};

} // namespace quorvel
