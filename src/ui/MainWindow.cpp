/*
 * Builds the main window's controls and turns the person's clicks into calls on the
 * ProcessingClock, which runs the processing. After each call, showRunningLook brings the timer,
 * the Start/Stop button and the locked controls in line with AppState::ProcessRunning. load() runs
 * once at start-up: it sets defaults, reads the settings, sets the caption, connects to Sage and
 * auto-starts, and it ends the window when new settings were saved. As the program's Person, the
 * window also gives processing code message boxes, questions, the status line, the counters and
 * the web reference, painting labels at once because passes run on this thread. Closing is refused
 * while processing or a pass runs.
 */
#include "ui/MainWindow.h"

#include "core/AppState.h"
#include "core/ErrorReporter.h"
#include "core/Log.h"
#include "core/ProcessingClock.h"
#include "core/Settings.h"
#include "ui/AuditTrailWindow.h"
#include "ui/MessageWindow.h"
#include "ui/ModalRunner.h"
#include "ui/SageSession.h"
#include "settings/UpDownSpinner.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <exception>

namespace quorvel {

namespace {

const QString kStoppedColour = QStringLiteral("background-color: #80FF80;"); // &H80FF80
const QString kRunningColour = QStringLiteral("background-color: #FF8080;"); // &H8080FF

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QLabel* counterLabel(QWidget* parent, const char* name)
{
    // Each counter starts at "0", right-aligned in a framed box at least 70 pixels wide, so the
    // counts line up in their columns.
    QLabel* l = label(parent, name, QStringLiteral("0"));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(70);
    return l;
}

} // namespace

// m_ctx hands this window on as the Context's Person. The clock starts with no routes until
// setRoutes replaces it. The audit window is made once and refilled each time it is opened.
MainWindow::MainWindow(const ProgramParts& parts, MainWindowServices services, QWidget* parent)
    : QMainWindow(parent), m_ctx{parts.settings, parts.platform, parts.state,        *this,
                                 parts.clock,    parts.log,      parts.programFolder},
      m_services(std::move(services)), m_clock(std::make_unique<ProcessingClock>(m_ctx, ProcessingRoutes{})),
      m_sage(std::make_unique<SageSession>(m_services.engines))
{
    setObjectName(QStringLiteral("frmQuorvel"));
    buildControls();
    m_auditWindow = new AuditTrailWindow(this);
}

MainWindow::~MainWindow() = default;

void MainWindow::setRoutes(ProcessingRoutes routes)
{
    // A whole new ProcessingClock is made from the routes, and whatever the old clock held goes
    // with it.
    m_clock = std::make_unique<ProcessingClock>(m_ctx, routes);
}

void MainWindow::buildControls()
{
    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);

    // Both Process Now buttons share the object name cmdProcessNow and are told apart by their
    // index property. A click passes that index on to the clock: 0 for orders and 1 for 2-way, as
    // the tooltips say.
    auto processNow = [&](int index, const QString& tip) {
        auto* b = new QPushButton(QStringLiteral("Process Now"), central);
        b->setObjectName(QStringLiteral("cmdProcessNow"));
        b->setProperty("index", index);
        b->setToolTip(tip);
        connect(b, &QPushButton::clicked, this, [this, index] { cmdProcessNow_Click(index); });
        return b;
    };

    // Intervals with their spinners, each beside its "Process Now".
    m_lblFTPTimer = label(central, "lblFTPTimer", QStringLiteral("5"));
    // The starting texts here and on the 2-way interval only stand until load() copies the
    // intervals from the settings.
    m_lblFTPTimer->setFrameShape(QFrame::StyledPanel);
    m_lblFTPTimer->setAlignment(Qt::AlignCenter);
    m_lblFTPTimer->setMinimumWidth(36);
    m_upDown1 = new UpDownSpinner(QStringLiteral("UpDown1"), central);
    m_lblFTP2wayTimer = label(central, "lblFTP2wayTimer", QStringLiteral("60"));
    m_lblFTP2wayTimer->setFrameShape(QFrame::StyledPanel);
    m_lblFTP2wayTimer->setAlignment(Qt::AlignCenter);
    m_lblFTP2wayTimer->setMinimumWidth(36);
    m_upDown2way = new UpDownSpinner(QStringLiteral("UpDown2way"), central);
    m_cmdProcessNow[0] = processNow(0, QStringLiteral("Process Orders Now"));
    m_cmdProcessNow[1] = processNow(1, QStringLiteral("Process 2-way Now"));

    grid->addWidget(label(central, "Label3", QStringLiteral("Check orders every")), 0, 0);
    grid->addWidget(m_lblFTPTimer, 0, 1);
    grid->addWidget(m_upDown1, 0, 2);
    grid->addWidget(label(central, "Label5", QStringLiteral("minutes")), 0, 3);
    grid->addWidget(m_cmdProcessNow[0], 0, 4);
    grid->addWidget(label(central, "Label9", QStringLiteral("Check 2-way every")), 1, 0);
    grid->addWidget(m_lblFTP2wayTimer, 1, 1);
    grid->addWidget(m_upDown2way, 1, 2);
    grid->addWidget(label(central, "Label4", QStringLiteral("minutes")), 1, 3);
    grid->addWidget(m_cmdProcessNow[1], 1, 4);
    QLabel* pulse = label(central, "lblPulse",
                          QStringLiteral("\"Contract Prices\" will only be updated between 6pm and 8am"));
    // The notice spans all five grid columns; the rows below keep the same five-column grid.
    grid->addWidget(pulse, 2, 0, 1, 5);

    m_cmdStopStart = new QPushButton(QStringLiteral("Start Processing"), central);
    m_cmdStopStart->setObjectName(QStringLiteral("cmdStopStart"));
    m_cmdStopStart->setStyleSheet(kStoppedColour);
    m_cmdStopStart->setMinimumHeight(40);
    m_lblStatus = label(central, "lblStatus", QStringLiteral("NOT running"));
    m_lblStatus->setFrameShape(QFrame::StyledPanel);
    m_lblStatus->setAlignment(Qt::AlignCenter);
    grid->addWidget(m_cmdStopStart, 3, 0, 1, 2);
    grid->addWidget(m_lblStatus, 3, 2, 1, 3);

    grid->addWidget(label(central, "Label1", QStringLiteral("Processing/ed Web Ref")), 4, 0);
    m_lblWebRef = label(central, "lblWebRef", QString());
    m_lblWebRef->setToolTip(QStringLiteral("Shows the current or last web order number processed"));
    m_lblWebRef->setFrameShape(QFrame::StyledPanel);
    grid->addWidget(m_lblWebRef, 4, 1, 1, 4);

    // The counters: OK and Errors columns.
    grid->addWidget(label(central, "Label7", QStringLiteral("OK")), 5, 1, Qt::AlignRight);
    grid->addWidget(label(central, "Label8", QStringLiteral("Errors")), 5, 2, 1, 2, Qt::AlignRight);
    m_lblOrdersGood = counterLabel(central, "lblOrdersGood");
    m_lblOrdersBad = counterLabel(central, "lblOrdersBad");
    m_lblCustomersGood = counterLabel(central, "lblCustomersGood");
    m_lblCustomersBad = counterLabel(central, "lblCustomersBad");
    m_lblProductsGood = counterLabel(central, "lblProductsGood");
    m_lblProductsBad = counterLabel(central, "lblProductsBad");
    const struct {
        const char* name;
        const char* text;
        QLabel* good;
        QLabel* bad;
    } rows[] = {
        {"Label2", "Orders Processed", m_lblOrdersGood, m_lblOrdersBad},
        {"Label6", "Customers Processed", m_lblCustomersGood, m_lblCustomersBad},
        {"Label10", "Products Processed", m_lblProductsGood, m_lblProductsBad},
    };
    // The counter rows take grid rows 6 to 8, and the loop leaves row at 9 for the Audit Trail and
    // Errors buttons.
    int row = 6;
    for (const auto& r : rows) {
        grid->addWidget(label(central, r.name, QString::fromLatin1(r.text)), row, 0);
        grid->addWidget(r.good, row, 1);
        grid->addWidget(r.bad, row, 2, 1, 2);
        ++row;
    }

    m_cmdAudit = new QPushButton(QStringLiteral("Audit Trail"), central);
    m_cmdAudit->setObjectName(QStringLiteral("cmdAudit"));
    m_cmderrors = new QPushButton(QStringLiteral("Errors"), central);
    m_cmderrors->setObjectName(QStringLiteral("cmderrors"));
    grid->addWidget(m_cmdAudit, row, 0);
    grid->addWidget(m_cmderrors, row, 4);
    setCentralWidget(central);

    // The Tools menu is the way into the settings window. showRunningLook disables it while
    // ProcessRunning is set, so the settings cannot be changed while processing runs.
    m_tools = menuBar()->addMenu(QStringLiteral("Tools"));
    m_tools->setObjectName(QStringLiteral("Tools"));
    m_updateParam = m_tools->addAction(QStringLiteral("Update Parameter"));
    m_updateParam->setObjectName(QStringLiteral("UpdateParam"));

    m_tmrOrders = new QTimer(this);
    m_tmrOrders->setObjectName(QStringLiteral("tmrOrders"));
    // The timer is not started here: showRunningLook starts and stops it to match ProcessRunning,
    // and each timeout is one clock tick.
    m_tmrOrders->setInterval(kTickIntervalMs);

    connect(m_tmrOrders, &QTimer::timeout, this, &MainWindow::tmrOrders_Timer);
    connect(m_cmdStopStart, &QPushButton::clicked, this, &MainWindow::cmdStopStart_Click);
    connect(m_cmdAudit, &QPushButton::clicked, this, &MainWindow::cmdAudit_Click);
    connect(m_cmderrors, &QPushButton::clicked, this, &MainWindow::cmderrors_Click);
    connect(m_updateParam, &QAction::triggered, this, &MainWindow::UpdateParam_Click);
    connect(m_upDown1, &UpDownSpinner::upClicked, this, &MainWindow::UpDown1_UpClick);
    connect(m_upDown1, &UpDownSpinner::downClicked, this, &MainWindow::UpDown1_DownClick);
    connect(m_upDown2way, &UpDownSpinner::upClicked, this, &MainWindow::UpDown2way_UpClick);
    connect(m_upDown2way, &UpDownSpinner::downClicked, this, &MainWindow::UpDown2way_DownClick);
}

bool MainWindow::load()
{
    AppState& st = m_ctx.state;
    const Settings& s = m_ctx.settings;
    // Any std::exception thrown during start-up, such as a failed Sage connection, is caught
    // below. The window then still opens, with a message, and load() returns true.
    try {
        // The flag is cleared before reading so that only a save made during this start-up ends
        // the program below, for example a save in a settings window that the reading opens.
        st.SettingsChanged = false;
        st.VatRateTable[0] = 0.0;
        for (int i = 1; i < 16; ++i)
            st.VatRateTable[i] = 1.0;
        if (m_services.readSettings)
            m_services.readSettings(m_ctx);

        // From here on the interval texts live in AppState; the spin buttons change those copies,
        // not the settings.
        st.OrderIntervalText = s.lblFTPTimer;
        st.TwoWayIntervalText = s.lblFTP2wayTimer;
        m_lblFTPTimer->setText(st.OrderIntervalText);
        m_lblFTP2wayTimer->setText(st.TwoWayIntervalText);

        // For example, system Sage with prefix AB gives "Quorvel <version> - Sage (AB)"; an empty
        // prefix leaves out the bracket.
        QString caption = QStringLiteral("Quorvel ") + QLatin1String(kVersionText) + QStringLiteral(" - ")
                          + s.cmbSystem;
        if (!s.txtPrefix.isEmpty())
            caption += QStringLiteral(" (") + s.txtPrefix + QLatin1Char(')');
        setWindowTitle(caption);
        // The flag is cleared before the connect step, so the auto-start check below sees true
        // only if it was set again while connecting.
        st.SageConnected = false;

        // After a save during start-up, the connection and the auto start are skipped because the
        // window is about to close.
        if (!st.SettingsChanged) {
            if (s.cmbSystem == QLatin1String("Sage")) {
                QString message;
                const Status sage = m_sage->connect(m_ctx, message);
                // A failed connect becomes an exception, which the catch below turns into the
                // start-up message. A message returned along with success is shown, but start-up
                // goes on.
                if (!sage.ok())
                    throw std::runtime_error(sage.errorText().toStdString());
                if (!message.isEmpty())
                    showCriticalMessage(message);
            }
            // TextList restarts as a list holding one empty string, not as an empty list.
            st.TextList = QStringList{QString()};
            if (s.chkAutoStart == QLatin1String("Yes")) {
                if (s.cmbSystem == QLatin1String("Sage") && !st.SageConnected) {
                    logStamped(m_ctx, QStringLiteral(" Couldn't Auto Start because cannot connect to Sage"));
                    showCriticalMessage(QStringLiteral("Cannot auto start because cannot connect to Sage"));
                } else {
                    m_clock->startSequence(QStringLiteral(" Process Auto Started"));
                }
            } else if (s.cmbSystem == QLatin1String("Spicers")) {
                // A back office no longer offered: its order run cannot be started by hand.
                m_cmdProcessNow[0]->setEnabled(false);
            }
        }
        // Brings the timer and the controls in line with whatever startSequence set, or with the
        // stopped state.
        showRunningLook();
        // For example, if a settings window opened by readSettings is saved, SettingsChanged is
        // true, so the window closes itself and runApplication returns 0 without entering the
        // event loop.
        if (st.SettingsChanged) {
            unloadForNewSettings();
            return false;
        }
    } catch (const std::exception& e) {
        // The look is synced here too, because the throw may have skipped the call above.
        showRunningLook();
        showProgramMessage(m_services.runner, this,
                           QStringLiteral("Problem opening Quorvel.\r\nCheck that all the parameter "
                                          "settings are correct.\r\n")
                               + QString::fromLocal8Bit(e.what()));
    }
    return true;
}

void MainWindow::unloadForNewSettings()
{
    // ProcessRunning is cleared first because closeEvent refuses to close while it is set. m_ended
    // marks the close as the program's own end.
    m_ctx.state.ProcessRunning = false;
    showRunningLook();
    m_ended = true;
    close();
}

void MainWindow::showRunningLook()
{
    const bool running = m_ctx.state.ProcessRunning;
    // The timer is only started or stopped when the state changes, because QTimer::start on an
    // active timer restarts it and would push the next tick back.
    if (running && !m_tmrOrders->isActive())
        m_tmrOrders->start();
    else if (!running && m_tmrOrders->isActive())
        m_tmrOrders->stop();
    m_cmdStopStart->setText(running ? QStringLiteral("Stop Processing") : QStringLiteral("Start Processing"));
    m_cmdStopStart->setStyleSheet(running ? kRunningColour : kStoppedColour);
    // The interval spinners and the Tools menu are locked while processing runs, with both the
    // menu and its menu-bar action disabled.
    m_upDown1->setEnabled(!running);
    m_upDown2way->setEnabled(!running);
    m_tools->setEnabled(!running);
    m_tools->menuAction()->setEnabled(!running);
}

void MainWindow::tmrOrders_Timer()
{
    m_clock->tick();
}

void MainWindow::cmdStopStart_Click()
{
    // The clock decides whether processing starts or stops and sets ProcessRunning, so the look is
    // refreshed after the call, not before it.
    m_clock->stopStart();
    showRunningLook();
}

void MainWindow::cmdProcessNow_Click(int index)
{
    // The look is refreshed afterwards in case the clock changed ProcessRunning during the run.
    m_clock->processNow(index);
    showRunningLook();
}

void MainWindow::cmdAudit_Click()
{
    showTextWindow(QStringLiteral("Quorvel Audit Trail"), m_ctx.state.AuditTrailText, QStringLiteral("Audit Trail"));
}

void MainWindow::cmderrors_Click()
{
    showTextWindow(QStringLiteral("Quorvel Errors"), m_ctx.state.ErrorText, QStringLiteral("Errors"));
}

void MainWindow::showTextWindow(const QString& caption, const QString& text, const QString& what)
{
    // One dialog serves both texts. It is refilled on every opening, so it shows the text as it
    // stands at that moment.
    m_auditWindow->fill(caption, text);
    // The opening and the closing are logged on either side of the modal run, so the log brackets
    // the time the window was open.
    logStamped(m_ctx, QStringLiteral(" Opened ") + what);
    m_services.runner.runDialog(*m_auditWindow);
    logStamped(m_ctx, QStringLiteral(" Closed ") + what);
}

void MainWindow::UpdateParam_Click()
{
    // If showSettingsWindow is not set, no window opens and nothing changes. A save inside the
    // window sets SettingsChanged, which ends the program through unloadForNewSettings.
    if (m_services.showSettingsWindow)
        m_services.showSettingsWindow(m_ctx);
    if (m_ctx.state.SettingsChanged)
        unloadForNewSettings();
}

void MainWindow::UpDown1_UpClick()
{
    // The new text comes from ProcessingClock::intervalUp and is kept in AppState, with the label
    // only mirroring it; the other three spinner handlers work the same way.
    m_ctx.state.OrderIntervalText = ProcessingClock::intervalUp(m_ctx.state.OrderIntervalText);
    m_lblFTPTimer->setText(m_ctx.state.OrderIntervalText);
}

void MainWindow::UpDown1_DownClick()
{
    m_ctx.state.OrderIntervalText = ProcessingClock::intervalDown(m_ctx.state.OrderIntervalText);
    m_lblFTPTimer->setText(m_ctx.state.OrderIntervalText);
}

void MainWindow::UpDown2way_UpClick()
{
    m_ctx.state.TwoWayIntervalText = ProcessingClock::intervalUp(m_ctx.state.TwoWayIntervalText);
    m_lblFTP2wayTimer->setText(m_ctx.state.TwoWayIntervalText);
}

void MainWindow::UpDown2way_DownClick()
{
    m_ctx.state.TwoWayIntervalText = ProcessingClock::intervalDown(m_ctx.state.TwoWayIntervalText);
    m_lblFTP2wayTimer->setText(m_ctx.state.TwoWayIntervalText);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Also refused while a manual pass is under way (its message boxes keep
    // the window's event loop turning): closing then would pull the program
    // away from under an order half delivered.
    if (m_ctx.state.ProcessRunning || m_ctx.state.PassRunning) {
        showProgramMessage(m_services.runner, this,
                           QStringLiteral("Quorvel cannot be closed until all processes are stopped"));
        event->ignore();
        return;
    }
    // Sage is disconnected only once the close is accepted, so a refused close keeps the session
    // open.
    m_sage->disconnect();
    m_ended = true;
    event->accept();
}

QString MainWindow::FitToWidth(const QString& text, int width, bool padLeft)
{
    // The text is cut, then padded to exactly width characters: ("abc", 5, true) gives "  abc",
    // ("abcdef", 4, false) gives "abcd", and a width of 0 or less gives an empty string.
    if (width <= 0)
        return QString();
    const QString cut = text.left(width);
    return padLeft ? cut.rightJustified(width, QLatin1Char(' ')) : cut.leftJustified(width, QLatin1Char(' '));
}

// Person ---------------------------------------------------------------

void MainWindow::showMessage(const QString& text)
{
    showProgramMessage(m_services.runner, this, text);
}

void MainWindow::showCriticalMessage(const QString& text)
{
    showProgramMessage(m_services.runner, this, text, QMessageBox::Critical);
}

void MainWindow::showTitledMessage(const QString& text, const QString& title)
{
    quorvel::showTitledMessage(m_services.runner, this, text, title);
}

// Application-wide, so the pointer also shows busy over a modal window (the
// settings window's tests) that keeps the thread.
void MainWindow::showBusy(bool busy)
{
    // Override cursors stack in Qt, so each showBusy(true) needs one showBusy(false) to bring the
    // normal pointer back.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool MainWindow::askYesNo(const QString& question)
{
    return askYesNoAs(question, QuestionLook::DefaultNo);
}

bool MainWindow::askYesNoAs(const QString& question, QuestionLook look)
{
    // Only WarningDefaultNo shows a warning icon, and only DefaultYes makes Yes the default
    // button. Any result other than Yes, including closing the box, counts as No.
    const QMessageBox::Icon icon = look == QuestionLook::WarningDefaultNo ? QMessageBox::Warning : QMessageBox::NoIcon;
    QMessageBox box(icon, QString::fromLatin1(kProgramTitle), question, QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(look == QuestionLook::DefaultYes ? QMessageBox::Yes : QMessageBox::No);
    return m_services.runner.runMessageBox(box) == QMessageBox::Yes;
}

void MainWindow::setStatus(const QString& text)
{
    m_lblStatus->setText(text);
    // The label is painted at once because the pass holds this thread, which would otherwise keep
    // the new text from showing until the pass ends.
    m_lblStatus->repaint();
}

QString MainWindow::currentStatus() const
{
    return m_lblStatus->text();
}

void MainWindow::showCounters(const Counters& c)
{
    // All six counters are written from the one Counters value, so the labels show a single
    // snapshot.
    m_lblOrdersGood->setText(QString::number(c.OrdersGoodCount));
    m_lblOrdersBad->setText(QString::number(c.OrdersBadCount));
    m_lblCustomersGood->setText(QString::number(c.CustomersGoodCount));
    m_lblCustomersBad->setText(QString::number(c.CustomersBadCount));
    m_lblProductsGood->setText(QString::number(c.ProductsGoodCount));
    m_lblProductsBad->setText(QString::number(c.ProductsBadCount));
}

void MainWindow::showRunningState()
{
    showRunningLook();
}

void MainWindow::setWebReference(const QString& text)
{
    // The pass runs on this thread, so the label is painted at once, but no
    // more often than a person can read it: painting it for every one of
    // hundreds of orders a second cost a fifth of the program's own work on
    // each order. Between paints it keeps the newest text, which the window
    // paints as soon as the pass gives the thread back.
    constexpr qint64 kPaintEveryMs = 100;
    m_lblWebRef->setText(text);
    // For example, a call 40 ms after the last paint only sets the text. A call 120 ms after, or
    // the very first call while the timer is still invalid, paints the label and restarts the
    // timer.
    if (m_webRefPainted.isValid() && m_webRefPainted.elapsed() < kPaintEveryMs)
        return;
    m_lblWebRef->repaint();
    m_webRefPainted.start();
}

void MainWindow::ShowFendrelMsgBox(const QString& message, const QString& title, bool showPrint, bool keepSize)
{
    QString t = title;
    quorvel::ShowFendrelMsgBox(m_services.runner, this, message, t, showPrint, keepSize);
}

} // namespace quorvel
