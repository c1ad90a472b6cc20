// The switch-product-codes setting and its grid: loading a store, storing
// it back, and the editor's flow on the widgets.

#include "settings/SwitchCodesGrid.h"
#include "settings/SwitchProductCodes.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

// "¬" written as "~" in the cases, to keep them readable.
QString codes(const char* text)
{
    return QString::fromUtf8(text).replace(QLatin1Char('~'), kSwitchColumnSeparator);
}

SwitchCodeRow row(const char* oldCode, const char* newCode, const char* price)
{
    return {QString::fromUtf8(oldCode), QString::fromUtf8(newCode), QString::fromUtf8(price)};
}

TEST(SwitchProductCodes, LoadingAStore)
{
    struct Case {
        const char* setting;
        int store;
        QList<SwitchCodeRow> rows;
    };
    const Case cases[] = {
        {"A100~B200~1.25|A101~B201~;C1~D1~0.99", 1, {row("A100", "B200", "1.25"), row("A101", "B201", "")}},
        {"A100~B200~1.25|A101~B201~;C1~D1~0.99", 2, {row("C1", "D1", "0.99")}},
        {"A100~B200~1.25", 3, {}},                 // a store beyond the entries
        {"A~B~1||C~D~2", 1, {row("A", "B", "1")}}, // loading ends at the first empty row
        {"|A~B~1", 1, {row("A", "B", "1")}},       // ... after the first one
        {"~B~1|A~~1|A~B", 1, {row("A", "B", "")}}, // rows without both codes are not loaded
        {"", 1, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(storeRows(codes(c.setting), c.store), c.rows) << c.setting << " store " << c.store;
}

TEST(SwitchProductCodes, StoringAStore)
{
    EXPECT_EQ(storeEntry({row("X", "Y", "1"), row("", "Z", "2"), row("Q", "", ""), row("P", "R", "")}),
              codes("X~Y~1|P~R~"));
    EXPECT_EQ(storeEntry({row("", "", "")}), QString());

    struct Case {
        const char* setting;
        int store;
        int stores;
        const char* entry;
        const char* result;
    };
    const Case cases[] = {
        {"", 2, 3, "X~Y~1", ";X~Y~1;"},          // three entries, two empty
        {"a;b;c;d", 1, 3, "X~Y~1", "X~Y~1;b;c"}, // a fourth entry is dropped
        {"a;b", 2, 2, "", "a;"},                 // an emptied store
        {"A~B~1", 1, 1, "C~D~2", "C~D~2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withStoreEntry(codes(c.setting), c.store, c.stores, codes(c.entry)), codes(c.result)) << c.setting;
}

class SwitchCodesGridTest : public ::testing::Test {
protected:
    QString setting = codes("A100~B200~1.25|A101~B201~;C1~D1~0.99");
    SwitchCodesGrid grid{setting, {QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3")}};

    template <typename T>
    T* find(const char* name)
    {
        return grid.findChild<T*>(QLatin1String(name));
    }
    QComboBox* stores() { return find<QComboBox>("cmbAddtionalOrdersSwitchProductCodes"); }
    QTreeWidget* list() { return find<QTreeWidget>("lstProductCodes"); }
    QLineEdit* box(int k) { return grid.findChild<QLineEdit*>(QStringLiteral("txtProductCode(%1)").arg(k)); }
    void choose(int store)
    {
        stores()->setCurrentIndex(store);
        emit stores()->activated(store);
    }
    void clickRow(int index)
    {
        QTreeWidgetItem* item = list()->topLevelItem(index);
        list()->setCurrentItem(item);
        emit list()->itemClicked(item, 0);
    }
    void click(const char* button) { find<QPushButton>(button)->click(); }
};

TEST_F(SwitchCodesGridTest, EditingARowAndUpdatingTheStore)
{
    ASSERT_NE(list(), nullptr);
    EXPECT_EQ(stores()->currentIndex(), -1);
    EXPECT_EQ(list()->columnCount(), 3);
    EXPECT_EQ(list()->headerItem()->text(2), QStringLiteral("New Price"));
    choose(0);
    ASSERT_EQ(grid.rows().size(), 2);

    clickRow(1);
    EXPECT_EQ(grid.editRowIndex(), 2);
    for (int k = 0; k < 3; ++k)
        EXPECT_FALSE(box(k)->isHidden()) << k;
    EXPECT_EQ(box(0)->text(), QStringLiteral("A101"));
    // Each box covers its column of the row.
    EXPECT_EQ(box(1)->x(), list()->columnWidth(0));
    EXPECT_EQ(box(2)->width(), list()->columnWidth(2));
    EXPECT_EQ(box(0)->y(), list()->visualItemRect(list()->topLevelItem(1)).top());

    box(0)->setText(QStringLiteral("A102"));
    box(2)->setText(QStringLiteral("3.00"));
    EXPECT_EQ(grid.rows().at(1), row("A102", "B201", "3.00"));         // every keystroke reaches the grid
    EXPECT_EQ(setting, codes("A100~B200~1.25|A101~B201~;C1~D1~0.99")); // but not the setting

    click("cmdAddProductCode");
    click("cmdUpadteAdditionalOrdersSwitchProductCodes");
    EXPECT_EQ(setting, codes("A100~B200~1.25|A102~B201~3.00;C1~D1~0.99;"));
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    EXPECT_EQ(stores()->currentIndex(), -1);
    EXPECT_EQ(grid.editRowIndex(), 0);
    EXPECT_TRUE(box(0)->isHidden());

    choose(0);
    EXPECT_EQ(grid.rows().at(1), row("A102", "B201", "3.00"));
}

TEST_F(SwitchCodesGridTest, ChoosingAnotherStoreDiscardsEditsAndNothingHappensWithoutAStore)
{
    choose(1);
    click("cmdAddProductCode");
    EXPECT_EQ(grid.rows().size(), 2);
    EXPECT_EQ(grid.editRowIndex(), 0); // adding starts no editing
    choose(0);
    EXPECT_EQ(grid.rows().size(), 2);
    choose(1);
    EXPECT_EQ(grid.rows(), QList<SwitchCodeRow>{row("C1", "D1", "0.99")});

    const QString before = setting;
    stores()->setCurrentIndex(-1);
    click("cmdUpadteAdditionalOrdersSwitchProductCodes");
    EXPECT_EQ(setting, before);
}

// Types `text` into `box` key by key, as a person does.
void typeInto(QLineEdit* box, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
    }
}

void pressBackspace(QLineEdit* box)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
}

// ";", "|" and "¬" hold the setting together: typed into a cell they are
// taken out there, and the notice beside the grid names the character, the
// cell marked, for as long as the person stays in the cell, however much
// they type on; leaving the cell clears both. The other stores' rows stay
// where they are.
TEST_F(SwitchCodesGridTest, ASeparatorTakenOutIsSaidUntilThePersonLeavesTheCell)
{
    const struct {
        int box;
        const char* typed;
        const char* kept;
        const char* named;
    } cases[] = {{1, "B2;00", "B200", "\";\""},
                 {2, "1|25", "125", "\"|\""},
                 {1,
                  "B\xc2\xac"
                  "2",
                  "B2", "\"\xc2\xac\""}};
    grid.show();
    grid.activateWindow();
    QApplication::processEvents();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        setting = codes("A~B~1;C~D~2");
        choose(0);
        clickRow(0);
        auto* refused = find<QLabel>("lblSwitchCodesRefused");
        ASSERT_NE(refused, nullptr);
        EXPECT_TRUE(refused->isHidden());
        QLineEdit* cell = box(c.box);
        cell->setFocus(); // its text selected: typing replaces it
        typeInto(cell, QString::fromUtf8(c.typed));
        EXPECT_EQ(cell->text(), QString::fromUtf8(c.kept));
        EXPECT_EQ(grid.rows().at(0).newCode, c.box == 1 ? QString::fromUtf8(c.kept) : QStringLiteral("B"));
        EXPECT_FALSE(refused->isHidden());
        EXPECT_TRUE(refused->text().startsWith(QString::fromUtf8(c.named))) << refused->text().toStdString();
        EXPECT_TRUE(cell->property("separatorTakenOut").toBool());

        box(0)->setFocus(); // the person leaves the cell
        EXPECT_TRUE(refused->isHidden());
        EXPECT_FALSE(cell->property("separatorTakenOut").toBool());
        click("cmdUpadteAdditionalOrdersSwitchProductCodes");
        EXPECT_EQ(setting, c.box == 1 ? codes("A~") + QString::fromUtf8(c.kept) + codes("~1;C~D~2;")
                                      : codes("A~B~") + QString::fromUtf8(c.kept) + codes(";C~D~2;"));
    }
}

// The notice also goes when the person changes the cell back to what it
// held when they came into it; a refusal in a cell that is back as it was
// still stands until they type on and back again.
TEST_F(SwitchCodesGridTest, ASeparatorNoticeGoesWhenTheCellIsChangedBack)
{
    grid.show();
    grid.activateWindow();
    QApplication::processEvents();
    setting = codes("A~B~1.25");
    choose(0);
    clickRow(0);
    auto* refused = find<QLabel>("lblSwitchCodesRefused");
    QLineEdit* price = box(2);
    price->setFocus();
    price->setCursorPosition(price->text().size());
    typeInto(price, QStringLiteral(";"));
    EXPECT_EQ(price->text(), QStringLiteral("1.25"));
    EXPECT_FALSE(refused->isHidden());
    typeInto(price, QStringLiteral("0"));
    EXPECT_FALSE(refused->isHidden());
    pressBackspace(price);
    EXPECT_EQ(price->text(), QStringLiteral("1.25"));
    EXPECT_TRUE(refused->isHidden());
    EXPECT_FALSE(price->property("separatorTakenOut").toBool());
}

// The edit boxes cover their row only: the next row stays readable.
TEST_F(SwitchCodesGridTest, TheEditBoxesDoNotCoverTheNextRow)
{
    choose(0);
    clickRow(0);
    const QRect next = list()->visualItemRect(list()->topLevelItem(1));
    for (int k = 0; k < 3; ++k)
        EXPECT_LE(box(k)->geometry().bottom(), next.top() - 1) << k;
}

TEST_F(SwitchCodesGridTest, ARowClickOnAnEmptyGridOnlyResetsTheRowUnderEdit)
{
    choose(2);
    ASSERT_EQ(list()->topLevelItemCount(), 0);
    emit list()->itemClicked(nullptr, 0);
    EXPECT_EQ(grid.editRowIndex(), 0);
    EXPECT_TRUE(box(0)->isHidden());
}

} // namespace
} // namespace quorvel
