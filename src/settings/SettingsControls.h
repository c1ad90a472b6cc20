#pragma once
// The settings window's widgets, built from the control table: the main area
// on the left, the eleven tabs beside it, "Accept" and "Cancel" below. Each
// widget carries its control's object name; show() and read() move a
// SettingsForm in and out of them, so the window itself holds no per-control
// code.

#include "settings/SettingsForm.h"

#include <QHash>
#include <QList>
#include <QSize>
#include <QString>
#include <utility>

class QDialog;
class QLabel;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QWidget;

namespace quorvel {

class SwitchCodesGrid;
class UpDownSpinner;
struct WindowButton;

class SettingsControls {
public:
    // `switchCodes` is the switch-product-codes setting in memory that the
    // grid edits; `stores` fill the grid's store list.
    SettingsControls(QDialog& window, QString& switchCodes, const QStringList& stores);

    void show(const SettingsForm& form);
    SettingsForm read() const;

    // A control by its object name (array elements as name(k)); nullptr when
    // there is none.
    QWidget* control(const QString& name) const { return m_controls.value(name); }
    QPushButton* button(const QString& name) const { return m_buttons.value(name); }
    UpDownSpinner* spinner(const QString& name) const { return m_spinners.value(name); }
    QTabWidget* tabs() const { return m_tabs; }
    // The scroll area of the main area; each tab's page is one too.
    QScrollArea* mainArea() const { return m_mainArea; }
    // The size that shows the main area and the largest tab page whole.
    QSize naturalSize() const;
    // The notice above the main area and the tabs, hidden until given a text.
    QLabel* notice() const { return m_notice; }
    // The test and maintenance buttons with their table rows.
    const QList<std::pair<QPushButton*, const WindowButton*>>& commandButtons() const { return m_commandButtons; }

private:
    QWidget* buildTab(int tab, QString& switchCodes, const QStringList& stores);

    QHash<QString, QWidget*> m_controls;
    QHash<QString, QPushButton*> m_buttons;
    QHash<QString, UpDownSpinner*> m_spinners;
    QList<std::pair<QPushButton*, const WindowButton*>> m_commandButtons;
    QTabWidget* m_tabs = nullptr;
    QScrollArea* m_mainArea = nullptr;
    QSize m_pagesSize; // the largest tab page as it would like to stand
    QLabel* m_notice = nullptr;
};

} // namespace quorvel
