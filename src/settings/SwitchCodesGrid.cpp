/*
 * Builds the switch-product-codes editor and runs its edit cycle on the setting in memory.
 * Choosing a store loads that store's rows into the tree. Clicking a row lays the three line edits
 * over its cells and records the row's 1-based index in m_editRowIndex, and each change in a box
 * is copied into that row's cell. Update folds every row back into the setting as that store's
 * entry, then empties the grid and the store choice. A separator typed into a box is stripped at
 * once and marked by a red border and a notice, which stays until the box holds its entry text
 * again, focus leaves it, a row is clicked or the grid is cleared.
 */
#include "settings/SwitchCodesGrid.h"

#include "settings/ControlTable.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace quorvel {

namespace {

// Pixel widths of Orig Code, New Code and New Price; the grid's minimum width is their sum plus 8.
constexpr int kColumnWidths[3] = {133, 133, 96}; // 2000, 2000 and 1440 twips

// Rows as tall as the edit boxes laid over them, so that a box covers its
// own row and not the top of the next one.
class EditBoxRowHeight : public QStyledItemDelegate {
public:
    EditBoxRowHeight(int height, QObject* parent) : QStyledItemDelegate(parent), m_height(height) {}
    // Keeps the style's height when it is taller: a 18-pixel hint with 24-pixel boxes gives 24, a
    // 30-pixel hint stays 30.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), m_height));
        return size;
    }

private:
    int m_height;
};

// The object name also looks up the tool tip in the control table; autoDefault is off so the
// button does not become the dialog's default and take Enter.
QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(toolTipFor(QLatin1String(name)));
    b->setAutoDefault(false);
    return b;
}

} // namespace

SwitchCodesGrid::SwitchCodesGrid(QString& setting, const QStringList& stores, QWidget* parent)
    : QWidget(parent), m_setting(setting), m_stores(new QComboBox(this)), m_grid(new QTreeWidget(this))
{
    m_stores->setObjectName(QStringLiteral("cmbAddtionalOrdersSwitchProductCodes"));
    m_stores->addItems(stores);
    // With no store selected, the load and Update handlers both return at once until the person
    // picks one.
    m_stores->setCurrentIndex(-1);

    m_grid->setObjectName(QStringLiteral("lstProductCodes"));
    m_grid->setRootIsDecorated(false);
    m_grid->setHeaderLabels({QStringLiteral("Orig Code"), QStringLiteral("New Code"), QStringLiteral("New Price")});
    for (int k = 0; k < 3; ++k)
        m_grid->setColumnWidth(k, kColumnWidths[k]);
    m_grid->setMinimumWidth(kColumnWidths[0] + kColumnWidths[1] + kColumnWidths[2] + 8);
    m_grid->setMinimumHeight(120);

    for (int k = 0; k < 3; ++k) {
        // Children of the viewport, so their geometry is in the same coordinates as visualItemRect
        // and sectionViewportPosition.
        m_boxes[k] = new QLineEdit(m_grid->viewport());
        m_boxes[k]->setObjectName(QStringLiteral("txtProductCode(%1)").arg(k));
        m_boxes[k]->hide();
        // The filter records each box's entry text and clears the notice when the person leaves
        // the marked box.
        m_boxes[k]->installEventFilter(this);
        connect(m_boxes[k], &QLineEdit::textChanged, this, [this, k] { txtProductCode_Change(k); });
    }
    // Needs the boxes to exist, as the row height is taken from their size hint.
    m_grid->setItemDelegate(new EditBoxRowHeight(m_boxes[0]->sizeHint().height(), m_grid));
    m_refused = new QLabel(this);
    m_refused->setObjectName(QStringLiteral("lblSwitchCodesRefused"));
    m_refused->setTextFormat(Qt::PlainText);
    m_refused->setWordWrap(true);
    m_refused->hide();

    QPushButton* add = button(this, "cmdAddProductCode", QStringLiteral("Add"));
    QPushButton* update = button(this, "cmdUpadteAdditionalOrdersSwitchProductCodes", QStringLiteral("Update"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(update);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stores);
    layout->addWidget(m_grid);
    layout->addWidget(m_refused);
    layout->addLayout(buttons);

    // activated fires only on the person's choice, so Update's setCurrentIndex(-1) does not reload
    // or clear anything.
    connect(m_stores, &QComboBox::activated, this, [this] { cmbAddtionalOrdersSwitchProductCodes_Click(); });
    connect(add, &QPushButton::clicked, this, [this] { cmdAddProductCode_Click(); });
    connect(update, &QPushButton::clicked, this, [this] { cmdUpadteAdditionalOrdersSwitchProductCodes_Click(); });
    connect(m_grid, &QTreeWidget::itemClicked, this, [this] { lstProductCodes_ItemClick(); });
}

// Includes empty rows added by Add; storeEntry drops them when they are written back.
QList<SwitchCodeRow> SwitchCodesGrid::rows() const
{
    QList<SwitchCodeRow> rows;
    for (int i = 0; i < m_grid->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_grid->topLevelItem(i);
        rows << SwitchCodeRow{item->text(0), item->text(1), item->text(2)};
    }
    return rows;
}

void SwitchCodesGrid::clearGrid()
{
    clearRefusal();
    // Zeroed before clear() so no index is left pointing at a row that no longer exists.
    m_editRowIndex = 0;
    m_grid->clear();
    for (QLineEdit* box : m_boxes)
        box->hide();
}

void SwitchCodesGrid::cmbAddtionalOrdersSwitchProductCodes_Click()
{
    const int store = m_stores->currentIndex();
    if (store < 0)
        return;
    clearGrid();
    // The combo is 0-based and the setting's entries 1-based: the second store reads entry 2.
    for (const SwitchCodeRow& row : storeRows(m_setting, store + 1))
        m_grid->addTopLevelItem(new QTreeWidgetItem(QStringList{row.oldCode, row.newCode, row.newPrice}));
}

void SwitchCodesGrid::cmdAddProductCode_Click()
{
    // The new row is not put under edit; it reaches the setting only once both codes are filled
    // in.
    m_grid->addTopLevelItem(new QTreeWidgetItem(QStringList{QString(), QString(), QString()}));
}

void SwitchCodesGrid::lstProductCodes_ItemClick()
{
    clearRefusal();
    m_editRowIndex = 0;
    QTreeWidgetItem* row = m_grid->currentItem();
    if (m_grid->topLevelItemCount() == 0 || !row)
        return;
    // The boxes cover the row's three cells; filling them writes nothing
    // back, as no row is under edit yet.
    const QRect cell = m_grid->visualItemRect(row);
    for (int k = 0; k < 3; ++k) {
        QLineEdit* box = m_boxes[k];
        box->setGeometry(m_grid->header()->sectionViewportPosition(k), cell.top(), m_grid->header()->sectionSize(k),
                         cell.height());
        box->setText(row->text(k));
        // Taken after setText, so it matches what the box shows.
        m_enteredWith[k] = box->text();
        box->show();
    }
    // Raised last to first, which leaves box 0 on top.
    for (int k = 2; k >= 0; --k)
        m_boxes[k]->raise();
    // indexOfTopLevelItem counts from 0; adding 1 keeps 0 free for "none", so the third row gives
    // 3.
    m_editRowIndex = m_grid->indexOfTopLevelItem(row) + 1;
    // The FocusIn this causes selects the text and records it again through the event filter.
    m_boxes[0]->setFocus();
}

void SwitchCodesGrid::txtProductCode_Change(int index)
{
    QLineEdit* box = m_boxes[index];
    const QString text = box->text();
    // A separator typed or pasted in is taken out again at once, and the
    // notice says why; the cell keeps the rest.
    if (const QChar separator = separatorIn(text); !separator.isNull()) {
        const QString kept = withoutSeparators(text);
        // Moves the cursor back by the characters removed: "B2;" with the cursor at 3 becomes "B2"
        // with it at 2.
        const int cursor = box->cursorPosition() - int(text.size() - kept.size());
        box->setText(kept); // comes back here with the text it keeps
        box->setCursorPosition(std::max(0, cursor));
        // Called after setText, so the nested call made by setText cannot clear the notice just
        // shown.
        showRefusal(index, separator);
        return;
    }
    // Typing on does not clear the notice: at normal speed the next key
    // comes before it could be read, and "B2;00" would become "B200"
    // unnoticed. It goes when the cell holds again what it held when the
    // person came into it, or when they leave it.
    if (index == m_refusedBox && text == m_enteredWith[index])
        clearRefusal();
    if (m_editRowIndex <= 0)
        return;
    // A null item, past the end of the grid, writes nothing.
    if (QTreeWidgetItem* row = m_grid->topLevelItem(m_editRowIndex - 1))
        row->setText(index, m_boxes[index]->text());
}

void SwitchCodesGrid::showRefusal(int index, QChar separator)
{
    // Only one box is marked at a time; a mark on another box is cleared first.
    if (m_refusedBox >= 0 && m_refusedBox != index)
        clearRefusal();
    m_refusedBox = index;
    QLineEdit* box = m_boxes[index];
    box->setProperty("separatorTakenOut", true);
    box->setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid #c00000; }"));
    m_refused->setText(separatorRefusal(separator));
    m_refused->show();
}

void SwitchCodesGrid::clearRefusal()
{
    // The label is hidden even when no box is marked.
    m_refused->hide();
    if (m_refusedBox < 0)
        return;
    QLineEdit* box = m_boxes[m_refusedBox];
    box->setProperty("separatorTakenOut", false);
    box->setStyleSheet(QString());
    m_refusedBox = -1;
}

bool SwitchCodesGrid::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && event->type() == QEvent::FocusIn) {
        // Selecting everything means typing replaces the cell's text rather than adding to it.
        box->selectAll();
        for (int k = 0; k < 3; ++k)
            if (m_boxes[k] == box)
                m_enteredWith[k] = box->text();
    }
    // Leaving the cell is what the person does; another window coming to
    // the front (a message, a menu) is not.
    if (box && event->type() == QEvent::FocusOut && m_refusedBox >= 0 && box == m_boxes[m_refusedBox]) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            clearRefusal();
    }
    // The event is never swallowed; the box still handles its focus change.
    return QWidget::eventFilter(watched, event);
}

void SwitchCodesGrid::cmdUpadteAdditionalOrdersSwitchProductCodes_Click()
{
    const int store = m_stores->currentIndex();
    if (store < 0)
        return;
    // Rebuilt with as many entries as the combo holds stores: with 3 stores and store 2 chosen,
    // entries 1 and 3 are kept as they were.
    m_setting = withStoreEntry(m_setting, store + 1, m_stores->count(), storeEntry(rows()));
    clearGrid();
    m_stores->setCurrentIndex(-1);
}

} // namespace quorvel
