#include "settings/SettingsControls.h"

#include "settings/ControlTable.h"
#include "settings/SwitchCodesGrid.h"
#include "settings/TabCaptionFitter.h"
#include "settings/UpDownSpinner.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace quorvel {

namespace {

constexpr int kRowsPerColumn = 16; // a tab with more rows spreads over columns
// Two columns beside the main area fit a 1366-pixel screen.
constexpr int kMaxColumns = 2;
constexpr int kGridRows = 7; // the grid stands as tall as this many rows
constexpr int kBoxMinimumWidth = 130;
// The main area stands beside the tabs on every screen: its boxes may be narrower.
constexpr int kMainBoxMinimumWidth = 100;

// One frame of a tab (or the tab's own controls) while it is being filled.
struct Section {
    QString frame;
    QGroupBox* box = nullptr;
    QFormLayout* form = nullptr;
    QHBoxLayout* lastField = nullptr; // where a box without a caption joins
    QList<QPushButton*> buttons;      // its test and command buttons
    int rows = 0;
};

// `page` in a scroll area of its own that takes no focus itself.
QScrollArea* scrolled(QWidget* page, QWidget* parent, const QString& name)
{
    auto* area = new QScrollArea(parent);
    area->setObjectName(name);
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidgetResizable(true);
    area->setWidget(page);
    return area;
}

// The main area: as wide as its controls where there is room for them, and
// down to half of that, scrolling across, where there is not.
class MainArea : public QScrollArea {
public:
    MainArea(QWidget* page, QWidget* parent) : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("mainArea"));
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);
        setWidgetResizable(true);
        setWidget(page);
        setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    }

    QSize sizeHint() const override
    {
        return {widget()->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width(),
                QScrollArea::sizeHint().height()};
    }
    QSize minimumSizeHint() const override { return {sizeHint().width() / 2, QScrollArea::minimumSizeHint().height()}; }
};

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

const ControlTexts* textsFor(const QString& name)
{
    for (const ControlTexts& t : controlTexts())
        if (name == QLatin1String(t.control))
            return &t;
    return nullptr;
}

const WindowSpinner* spinnerFor(const QString& name)
{
    for (const WindowSpinner& s : windowSpinners())
        if (name == QLatin1String(s.control))
            return &s;
    return nullptr;
}

// A text box, combo box or spinner caption, by the kind its name starts with.
QWidget* fieldWidget(const QString& name, QWidget* parent, int minimumWidth)
{
    if (name.startsWith(QLatin1String("cmb"))) {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true); // a stored value outside the list is kept as it is
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(comboItems(name));
        combo->setMinimumWidth(minimumWidth);
        return combo;
    }
    if (name.startsWith(QLatin1String("lbl"))) {
        auto* caption = plainLabel(QString(), parent);
        caption->setFrameShape(QFrame::StyledPanel);
        caption->setAlignment(Qt::AlignCenter);
        caption->setMinimumWidth(36);
        return caption;
    }
    auto* box = new QLineEdit(parent);
    box->setMinimumWidth(minimumWidth);
    if (isSecret(name))
        box->setEchoMode(QLineEdit::Password);
    return box;
}

QCheckBox* checkBox(const QString& caption, QWidget* parent)
{
    auto* box = new QCheckBox(caption, parent);
    // A setting of 2 shows the box greyed; a click then makes it a plain box again.
    QObject::connect(box, &QCheckBox::clicked, box, [box] {
        if (box->checkState() != Qt::PartiallyChecked)
            box->setTristate(false);
    });
    return box;
}

int checkValueOf(const QCheckBox* box)
{
    switch (box->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

Qt::CheckState checkStateOf(int value)
{
    return value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}

} // namespace

SettingsControls::SettingsControls(QDialog& window, QString& switchCodes, const QStringList& stores)
{
    // Built in the order the Tab key walks: the notice, the main area, the
    // tabs, then Accept and Cancel (widgets join the focus chain as made).
    m_notice = plainLabel(QString(), &window);
    m_notice->setObjectName(QStringLiteral("lblLinesNotRead"));
    m_notice->setWordWrap(true);
    m_notice->setFrameShape(QFrame::StyledPanel);
    m_notice->hide();

    // Each area scrolls on its own, so every control can be reached however
    // small the screen. The main area is as wide as its controls where the
    // screen has room; on a narrower one it gives up width once the tabs are
    // down to theirs, and scrolls across.
    QWidget* mainPage = buildTab(0, switchCodes, stores);
    m_mainArea = new MainArea(mainPage, &window);

    m_tabs = new QTabWidget(&window);
    m_tabs->setObjectName(QStringLiteral("SSActiveTabs1"));
    // The tabs take what the main area leaves: their pages scroll, and the
    // width they ask for is only what their bar needs.
    m_tabs->setSizePolicy(QSizePolicy::Ignored, m_tabs->sizePolicy().verticalPolicy());
    // Every tab stays on the bar: long captions are shortened (their tool
    // tips keep them whole) rather than pushed off the end behind scroll
    // arrows; the fitter shortens the longest first.
    m_tabs->setUsesScrollButtons(false);
    m_tabs->setElideMode(Qt::ElideRight);
    QStringList captions;
    for (int tab = 1; tab <= kSettingsTabCount; ++tab) {
        QWidget* page = buildTab(tab, switchCodes, stores);
        m_pagesSize = m_pagesSize.expandedTo(page->sizeHint());
        m_tabs->addTab(scrolled(page, m_tabs, QStringLiteral("tabPage%1").arg(tab)), tabCaption(tab));
        captions << tabCaption(tab);
    }
    new TabCaptionFitter(m_tabs, captions);
    m_tabs->setMinimumWidth(m_tabs->minimumSizeHint().width());

    auto* accept = new QPushButton(QStringLiteral("Accept"), &window);
    accept->setObjectName(QStringLiteral("cmdAccept"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &window);
    cancel->setObjectName(QStringLiteral("cmdcancel"));
    m_buttons.insert(accept->objectName(), accept);
    m_buttons.insert(cancel->objectName(), cancel);
    // Enter in a box must not press a test, a command or Accept.
    for (QPushButton* b : std::as_const(m_buttons))
        b->setAutoDefault(false);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(accept);
    bottom->addWidget(cancel);
    auto* areas = new QHBoxLayout;
    areas->addWidget(m_mainArea);
    areas->addWidget(m_tabs, 1);
    auto* layout = new QVBoxLayout(&window);
    const int margin = window.fontMetrics().height() / 2;
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(m_notice);
    layout->addLayout(areas, 1);
    layout->addLayout(bottom);
}

QSize SettingsControls::naturalSize() const
{
    const QSize main = m_mainArea->minimumSizeHint().expandedTo(m_mainArea->widget()->sizeHint());
    const int tabBar = m_tabs->tabBar()->sizeHint().height();
    const int scrollBar = m_mainArea->verticalScrollBar()->sizeHint().width();
    // Room for the window's margins, the frames of the tab pages and the
    // Accept row.
    const int margins = 4 * m_tabs->fontMetrics().height();
    return {m_mainArea->sizeHint().width() + m_pagesSize.width() + scrollBar + margins,
            std::max(main.height(), tabBar + m_pagesSize.height()) + 2 * margins};
}

QWidget* SettingsControls::buildTab(int tab, QString& switchCodes, const QStringList& stores)
{
    auto* page = new QWidget;
    const int boxWidth = tab == 0 ? kMainBoxMinimumWidth : kBoxMinimumWidth;
    // A tab's frames in the order the window shows them: the frames of its
    // controls as they first come, then frames that hold buttons only.
    QList<Section> sections;
    auto addSection = [&](const char* frame) {
        const QString caption = frame ? QString::fromUtf8(frame) : QString();
        for (const Section& s : sections)
            if (s.frame == caption)
                return;
        Section s;
        s.frame = caption;
        sections.append(s);
    };
    for (const WindowControl& c : windowControls())
        if (c.tab == tab)
            addSection(c.frame);
    for (const WindowButton& b : windowButtons())
        if (b.tab == tab)
            addSection(b.frame);
    auto inSection = [](const char* frame, const Section& s) {
        return (frame ? QString::fromUtf8(frame) : QString()) == s.frame;
    };
    auto named = [this](QWidget* w, const QString& name) {
        w->setObjectName(name);
        w->setToolTip(toolTipFor(name));
        m_controls.insert(name, w);
    };

    // Each frame is made whole before the next: its fields, then its
    // buttons, so that the Tab key goes through a frame's fields first.
    for (Section& s : sections) {
        s.box = new QGroupBox(s.frame.isEmpty() ? looseFrameCaption(tab) : s.frame, page);
        if (s.frame.isEmpty() && s.box->title().isEmpty())
            s.box->setFlat(true);
        s.form = new QFormLayout(s.box);
        for (const WindowControl& c : windowControls()) {
            if (c.tab != tab || !inSection(c.frame, s))
                continue;
            const QStringList names = elementNames(c);
            const QStringList captions = elementCaptions(c);
            const QString& name = names.first();
            if (c.shown == ShowRule::Grid) {
                auto* grid = new SwitchCodesGrid(switchCodes, stores, s.box);
                named(grid, name);
                s.form->addRow(plainLabel(captions.first(), s.box), grid);
                s.rows += kGridRows;
            } else if (c.shown == ShowRule::Option0 || c.shown == ShowRule::Option1) {
                auto* group = new QButtonGroup(s.box);
                for (qsizetype k = 0; k < names.size(); ++k) {
                    auto* option = new QRadioButton(captions[k], s.box);
                    named(option, names[k]);
                    group->addButton(option);
                    s.form->addRow(option);
                }
                s.rows += static_cast<int>(names.size());
            } else if (name.startsWith(QLatin1String("chk"))) {
                for (qsizetype k = 0; k < names.size(); ++k) {
                    QCheckBox* box = checkBox(captions[k], s.box);
                    named(box, names[k]);
                    s.form->addRow(box);
                }
                s.rows += static_cast<int>(names.size());
            } else if (isArray(c)) {
                for (qsizetype k = 0; k < names.size(); ++k) {
                    QWidget* box = fieldWidget(names[k], s.box, boxWidth);
                    named(box, names[k]);
                    s.form->addRow(plainLabel(captions[k], s.box), box);
                }
                s.rows += static_cast<int>(names.size());
            } else {
                QWidget* field = fieldWidget(name, s.box, boxWidth);
                named(field, name);
                if (!c.caption && s.lastField) {
                    s.lastField->addWidget(field);
                } else {
                    const ControlTexts* texts = textsFor(name);
                    auto* row = new QHBoxLayout;
                    if (texts && texts->before)
                        row->addWidget(plainLabel(QString::fromUtf8(texts->before), s.box));
                    const WindowSpinner* spin = spinnerFor(name);
                    row->addWidget(field, spin ? 0 : 1);
                    if (spin) {
                        auto* spinner = new UpDownSpinner(QLatin1String(spin->spinner), s.box);
                        m_spinners.insert(spinner->objectName(), spinner);
                        row->addWidget(spinner);
                    }
                    if (texts && texts->after)
                        row->addWidget(plainLabel(QString::fromUtf8(texts->after), s.box));
                    if (spin || (texts && texts->after))
                        row->addStretch(1);
                    s.form->addRow(plainLabel(captions.first(), s.box), row);
                    s.lastField = row;
                    ++s.rows;
                }
            }
            if (const ControlTexts* texts = textsFor(name); texts && texts->note) {
                QLabel* note = plainLabel(QString::fromUtf8(texts->note), s.box);
                note->setObjectName(name + QStringLiteral("Note"));
                note->setWordWrap(true);
                s.form->addRow(note);
                s.rows += 2;
            }
        }
        for (const WindowButton& b : windowButtons()) {
            if (b.tab != tab || !inSection(b.frame, s))
                continue;
            auto* button = new QPushButton(QString::fromUtf8(b.caption), s.box);
            button->setObjectName(QLatin1String(b.name));
            button->setToolTip(toolTipFor(button->objectName()));
            m_buttons.insert(button->objectName(), button);
            m_commandButtons.append({button, &b});
            auto* line = new QHBoxLayout;
            line->addWidget(button);
            line->addStretch(1);
            s.form->addRow(line);
            s.buttons.append(button);
            ++s.rows;
        }
    }
    // A frame's buttons stand at its left edge, as wide as the widest of
    // them with room around its caption: stretched across a wide tab a
    // button reads as a bar, not as something to press.
    for (const Section& s : sections) {
        int width = 0;
        for (QPushButton* button : s.buttons)
            width = std::max(width, button->sizeHint().width() + button->fontMetrics().height());
        for (QPushButton* button : s.buttons)
            button->setMinimumWidth(width);
    }

    // Frames fill columns from the left; a frame moves to the next column
    // when more than half of it would stand below the others' share.
    int total = 0;
    for (const Section& s : sections)
        total += s.rows;
    const int columns = tab == 0 ? 1 : std::clamp((total + kRowsPerColumn - 1) / kRowsPerColumn, 1, kMaxColumns);
    const double share = static_cast<double>(total) / columns;
    auto* row = new QHBoxLayout(page);
    // Narrow margins: two columns beside the main area fit a 1366-pixel screen.
    const int margin = page->fontMetrics().height() / 3;
    row->setContentsMargins(margin, margin, margin, margin);
    auto* column = new QVBoxLayout;
    row->addLayout(column, 1);
    int used = 0, columnRows = 0;
    for (const Section& s : sections) {
        if (columnRows > 0 && used < columns - 1 && columnRows + s.rows / 2.0 > share) {
            column->addStretch(1);
            column = new QVBoxLayout;
            row->addLayout(column, 1);
            ++used;
            columnRows = 0;
        }
        column->addWidget(s.box);
        columnRows += s.rows;
    }
    column->addStretch(1);
    return page;
}

void SettingsControls::show(const SettingsForm& form)
{
    for (const QString& name : form.textControls()) {
        QWidget* w = control(name);
        if (auto* box = qobject_cast<QLineEdit*>(w))
            box->setText(form.text(name));
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            combo->setEditText(form.text(name));
        else if (auto* caption = qobject_cast<QLabel*>(w))
            caption->setText(form.text(name));
    }
    for (const QString& name : form.valueControls()) {
        QWidget* w = control(name);
        if (auto* box = qobject_cast<QCheckBox*>(w))
            box->setCheckState(checkStateOf(form.value(name)));
        else if (auto* option = qobject_cast<QRadioButton*>(w); option && form.value(name) == 1)
            option->setChecked(true); // its partner unchecks itself
    }
}

SettingsForm SettingsControls::read() const
{
    SettingsForm form;
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        QWidget* w = it.value();
        if (auto* box = qobject_cast<QLineEdit*>(w))
            form.setText(it.key(), box->text());
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            form.setText(it.key(), combo->currentText());
        else if (auto* caption = qobject_cast<QLabel*>(w))
            form.setText(it.key(), caption->text());
        else if (auto* check = qobject_cast<QCheckBox*>(w))
            form.setValue(it.key(), checkValueOf(check));
        else if (auto* option = qobject_cast<QRadioButton*>(w))
            form.setValue(it.key(), option->isChecked() ? 1 : 0);
    }
    return form;
}

} // namespace quorvel
