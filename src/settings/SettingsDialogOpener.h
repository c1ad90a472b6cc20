#pragma once
// Opens the settings window modally for code that has no widgets.

#include "core/SettingsWindowOpener.h"

class QWidget;

namespace quorvel {

class SettingsDialogOpener final : public SettingsWindowOpener {
public:
    explicit SettingsDialogOpener(QWidget* parent = nullptr) : m_parent(parent) {}
    void openSettingsWindow(Context& ctx) override;

private:
    QWidget* m_parent;
};

} // namespace quorvel
