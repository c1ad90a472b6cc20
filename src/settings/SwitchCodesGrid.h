#pragma once
// The switch-product-codes editor: the store list, the three-column grid with
// three edit boxes laid over the row under edit, "Add" and "Update". It edits
// the setting in memory only (Update writes it at once, and Cancel does not
// undo that); the file gets it when the window is accepted.

#include "settings/SwitchProductCodes.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace quorvel {

class SwitchCodesGrid : public QWidget {
    Q_OBJECT
public:
    // `setting` is the switch-product-codes setting in memory; it must
    // outlive the grid. `stores` fill the store list, none selected.
    SwitchCodesGrid(QString& setting, const QStringList& stores, QWidget* parent = nullptr);

    // The grid's rows as they stand.
    QList<SwitchCodeRow> rows() const;
    // The 1-based row under edit; 0 for none.
    int editRowIndex() const { return m_editRowIndex; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cmbAddtionalOrdersSwitchProductCodes_Click();
    void cmdAddProductCode_Click();
    void lstProductCodes_ItemClick();
    void txtProductCode_Change(int index);
    void cmdUpadteAdditionalOrdersSwitchProductCodes_Click();
    void clearGrid();
    void showRefusal(int index, QChar separator);
    void clearRefusal();

    QString& m_setting;
    QComboBox* m_stores;
    QTreeWidget* m_grid;
    QLineEdit* m_boxes[3];
    QString m_enteredWith[3]; // what each box held when the person came into it
    QLabel* m_refused;        // says why a separator was taken out of a cell
    int m_refusedBox = -1;    // the box it was taken out of, marked while the notice stands; -1 for none
    int m_editRowIndex = 0;
};

} // namespace quorvel
