#pragma once
// The main window (frmQuorvel): start-up, the processing controls, the
// counters and status line, and the refusal to close while processing runs.
// It is the program's Person: processing code reaches the screen through it.

#include "core/Context.h"
#include "core/Person.h"
#include "core/ProcessingRoutes.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;

namespace quorvel {

class AccountingEngines;
class AuditTrailWindow;
class ModalRunner;
class ProcessingClock;
class SageSession;
class UpDownSpinner;

// What the window needs from the program around it.
struct MainWindowServices {
    AccountingEngines& engines;
    ModalRunner& runner;
    // Reads tirovan.ini into the settings (may open the settings window when
    // the file is missing or short).
    std::function<void(Context&)> readSettings;
    // Shows the settings window modally; it sets SettingsChanged when saved.
    std::function<void(Context&)> showSettingsWindow;
};

struct ProgramParts {
    Settings& settings;
    PlatformConfig& platform;
    AppState& state;
    Clock& clock;
    Log& log;
    QString programFolder;
};

class MainWindow : public QMainWindow, public Person {
    Q_OBJECT
public:
    MainWindow(const ProgramParts& parts, MainWindowServices services, QWidget* parent = nullptr);
    ~MainWindow() override;

    Context& context() { return m_ctx; }
    // The routes the clock calls; set before load().
    void setRoutes(ProcessingRoutes routes);

    // Form_Load. Returns false when the program must end at once (new
    // settings were saved during start-up).
    bool load();

    // Whether the window has unloaded itself to end the program.
    bool ended() const { return m_ended; }

    // Person
    void showMessage(const QString& text) override;
    void showCriticalMessage(const QString& text) override;
    void showTitledMessage(const QString& text, const QString& title) override;
    void showBusy(bool busy) override;
    bool askYesNo(const QString& question) override;
    bool askYesNoAs(const QString& question, QuestionLook look) override;
    void setStatus(const QString& text) override;
    QString currentStatus() const override;
    void showCounters(const Counters& counters) override;
    void showRunningState() override;
    void setWebReference(const QString& text) override;
    void ShowFendrelMsgBox(const QString& message, const QString& title, bool showPrint, bool keepSize) override;

    // Width-fitting twin of PadFixedWidth kept by this window.
    static QString FitToWidth(const QString& text, int width, bool padLeft);

public slots:
    void tmrOrders_Timer();
    void cmdStopStart_Click();
    void cmdProcessNow_Click(int index);
    void cmdAudit_Click();
    void cmderrors_Click();
    void UpdateParam_Click();
    void UpDown1_UpClick();
    void UpDown1_DownClick();
    void UpDown2way_UpClick();
    void UpDown2way_DownClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void showRunningLook();
    void showTextWindow(const QString& caption, const QString& text, const QString& what);
    void unloadForNewSettings();

    Context m_ctx;
    MainWindowServices m_services;
    std::unique_ptr<ProcessingClock> m_clock;
    std::unique_ptr<SageSession> m_sage;
    bool m_ended = false;

    QTimer* m_tmrOrders = nullptr;
    QPushButton* m_cmdProcessNow[2] = {nullptr, nullptr};
    QPushButton* m_cmdStopStart = nullptr;
    QPushButton* m_cmdAudit = nullptr;
    QPushButton* m_cmderrors = nullptr;
    QLabel* m_lblFTPTimer = nullptr;
    QLabel* m_lblFTP2wayTimer = nullptr;
    QLabel* m_lblStatus = nullptr;
    QLabel* m_lblWebRef = nullptr;
    // When the web reference was last painted at once (see setWebReference).
    QElapsedTimer m_webRefPainted;
    QLabel* m_lblOrdersGood = nullptr;
    QLabel* m_lblOrdersBad = nullptr;
    QLabel* m_lblCustomersGood = nullptr;
    QLabel* m_lblCustomersBad = nullptr;
    QLabel* m_lblProductsGood = nullptr;
    QLabel* m_lblProductsBad = nullptr;
    UpDownSpinner* m_upDown1 = nullptr;
    UpDownSpinner* m_upDown2way = nullptr;
    QMenu* m_tools = nullptr;
    QAction* m_updateParam = nullptr;
    AuditTrailWindow* m_auditWindow = nullptr;
};

} // namespace quorvel
