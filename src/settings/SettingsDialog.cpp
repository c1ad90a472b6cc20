#include "settings/SettingsDialog.h"

#include "core/Context.h"
#include "core/PasswordScrambling.h"
#include "core/Person.h"
#include "core/SettingsFile.h"
#include "core/Settings.h"
#include "settings/ControlHandlers.h"
#include "settings/ControlTable.h"
#include "settings/FramedWindowFit.h"
#include "settings/LinesNotRead.h"
#include "settings/SettingsAccept.h"
#include "settings/SettingsCommands.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsForm.h"
#include "settings/UpDownSpinner.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <utility>

namespace quorvel {

namespace {

// The text a spinner steps: its caption label or its text box.
QString shownText(QWidget* w)
{
    if (auto* caption = qobject_cast<QLabel*>(w))
        return caption->text();
    return static_cast<QLineEdit*>(w)->text();
}

void setShownText(QWidget* w, const QString& text)
{
    if (auto* caption = qobject_cast<QLabel*>(w))
        caption->setText(text);
    else
        static_cast<QLineEdit*>(w)->setText(text);
}

} // namespace

SettingsDialog::SettingsDialog(Context& ctx, SettingsCommands* commands, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_commands(commands)
{
    setObjectName(QStringLiteral("frmParameters"));
    setWindowTitle(QStringLiteral("Parameter Setup"));
    m_controls = std::make_unique<SettingsControls>(*this, ctx.settings.AdditionalOrderProductCodesToSwitch,
                                                    storeNames(ctx.settings.txtPrefix));
    connectHandlers();
    Form_Load();
    // As large as its contents ask, but never beyond the screen, frame and
    // all: the areas scroll when the screen is smaller.
    const QSize natural = m_controls->naturalSize();
    const QSize screen = this->screen() ? this->screen()->availableGeometry().size() : QSize(1366, 728);
    resize(natural.boundedTo(screen));
    new FramedWindowFit(this, natural);
}

SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::Form_Load()
{
    m_previousNewCustomerPrefix = m_ctx.settings.txtNewCustomerPrefix;
    m_controls->show(openingForm(m_ctx));
    chkProgressProcessDifferentWebSitesBasedOnAccountPrefix_Click();
    txtTirovanX_Change();
    tellLinesNotRead();
}

// Lines that start-up could not read show defaults, and "Accept" would save
// them (or, for a file that is there but could not be read, refuses to): the
// person is told, once in a message and for as long as the window is open in
// a notice above it.
void SettingsDialog::tellLinesNotRead()
{
    const Settings& settings = m_ctx.settings;
    const QString text = settingsFileNotice(settings);
    if (text.isEmpty())
        return;
    QLabel* notice = m_controls->notice();
    notice->setText(text);
    notice->show();
    const QStringList fileLines = settings.FileFound == SettingsFileFound::Read
                                      ? storedSettingsLines(settingsFilePath(m_ctx.programFolder))
                                      : QStringList();
    m_ctx.person.showMessage(settingsFileMessage(settings, fileLines));
}

void SettingsDialog::connectHandlers()
{
    connect(m_controls->button(QStringLiteral("cmdAccept")), &QPushButton::clicked, this,
            &SettingsDialog::cmdAccept_Click);
    connect(m_controls->button(QStringLiteral("cmdcancel")), &QPushButton::clicked, this, &QDialog::reject);

    for (const WindowSpinner& s : windowSpinners()) {
        UpDownSpinner* spinner = m_controls->spinner(QLatin1String(s.spinner));
        QWidget* shown = m_controls->control(QLatin1String(s.control));
        const SpinnerRule rule = s.rule;
        connect(spinner, &UpDownSpinner::upClicked, this,
                [shown, rule] { setShownText(shown, spinStep(shownText(shown), rule, SpinDirection::Up)); });
        connect(spinner, &UpDownSpinner::downClicked, this,
                [shown, rule] { setShownText(shown, spinStep(shownText(shown), rule, SpinDirection::Down)); });
    }
    for (const char* box : {kBandPriorityBox, kContractPriorityBox})
        connect(static_cast<QLineEdit*>(m_controls->control(QLatin1String(box))), &QLineEdit::editingFinished, this,
                [this, box] { validatePriority(box); });
    connect(static_cast<QLineEdit*>(m_controls->control(QLatin1String(kApiKeyBox))), &QLineEdit::textChanged, this,
            &SettingsDialog::txtTirovanX_Change);
    connect(static_cast<QCheckBox*>(m_controls->control(QLatin1String(kPrefixPerSiteBox))), &QCheckBox::stateChanged,
            this, &SettingsDialog::chkProgressProcessDifferentWebSitesBasedOnAccountPrefix_Click);
    connect(static_cast<QLineEdit*>(m_controls->control(QLatin1String(kNewPasswordBox))), &QLineEdit::textEdited, this,
            &SettingsDialog::txtNewPassword_Change);
    // The two boxes of the 2-way sites hold one list: "Accept" writes it to
    // both lines, and what is typed into either is what the links use.
    auto* xmlSites = static_cast<QLineEdit*>(m_controls->control(QLatin1String(kXmlSitesBox)));
    auto* progressSites = static_cast<QLineEdit*>(m_controls->control(QLatin1String(kProgressSitesBox)));
    for (const auto& boxes : {std::pair{xmlSites, progressSites}, std::pair{progressSites, xmlSites}}) {
        QLineEdit* to = boxes.second;
        connect(boxes.first, &QLineEdit::textChanged, to, [to](const QString& text) {
            if (to->text() != text)
                to->setText(text);
        });
    }

    for (const auto& [button, row] : m_controls->commandButtons()) {
        const SettingsButton which = row->button;
        button->setEnabled(m_commands && m_commands->handles(which));
        connect(button, &QPushButton::clicked, this, [this, which] {
            const SettingsForm shown = m_controls->read();
            m_commands->run(which, SettingsCommandInput{m_ctx, shown, m_previousNewCustomerPrefix});
        });
    }
}

void SettingsDialog::cmdAccept_Click()
{
    if (acceptSettings(m_ctx, m_controls->read()) == AcceptOutcome::Accepted)
        accept();
}

// The prefix "Update" stands alone in its frame, which shows and hides with it.
void SettingsDialog::chkProgressProcessDifferentWebSitesBasedOnAccountPrefix_Click()
{
    const auto* box = static_cast<QCheckBox*>(m_controls->control(QLatin1String(kPrefixPerSiteBox)));
    QPushButton* update = m_controls->button(QLatin1String(kAccountPrefixButton));
    update->setVisible(box->checkState() == Qt::Checked);
    update->parentWidget()->setVisible(box->checkState() == Qt::Checked);
}

void SettingsDialog::txtTirovanX_Change()
{
    QWidget* box = m_controls->control(QLatin1String(kApiKeyBox));
    box->setToolTip(apiKeyToolTip(static_cast<QLineEdit*>(box)->text()));
}

// The code box follows a new password as it is typed, so the tests of the
// window and "Accept" see one code; emptying the new password gives back the
// code the box held before it was typed.
void SettingsDialog::txtNewPassword_Change()
{
    const QString plain = static_cast<QLineEdit*>(m_controls->control(QLatin1String(kNewPasswordBox)))->text();
    auto* codeBox = static_cast<QLineEdit*>(m_controls->control(QLatin1String(kPasscodeBox)));
    if (plain.isEmpty()) {
        if (m_codeBeforeNewPassword)
            codeBox->setText(*m_codeBeforeNewPassword);
        m_codeBeforeNewPassword.reset();
        return;
    }
    if (!m_codeBeforeNewPassword)
        m_codeBeforeNewPassword = codeBox->text();
    QString code;
    if (scramblePassword(plain, code))
        codeBox->setText(code);
}

void SettingsDialog::validatePriority(const char* name)
{
    auto* box = static_cast<QLineEdit*>(m_controls->control(QLatin1String(name)));
    box->setText(priorityOrZero(box->text()));
}

} // namespace quorvel
