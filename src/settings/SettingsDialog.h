#pragma once
// The settings window as far as start-up needs it: the scrambled
// web-database password ("Tirovan Code") with a box to enter a new plain
// password, OK and Cancel. OK rewrites tirovan.ini with every setting, sets
// the plain password in memory and marks the settings changed, so the
// program closes; Cancel changes nothing.

#include <QDialog>

class QLineEdit;

namespace quorvel {

struct Context;

inline constexpr char kSettingsSavedMessage[] = "Quorvel will close for all the parameter changes to take affect";

class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SettingsDialog(Context& ctx, QWidget* parent = nullptr);

    void accept() override;

private:
    Context& m_ctx;
    QLineEdit* m_code;
    QLineEdit* m_newPassword;
};

} // namespace quorvel
