#pragma once
// The audit-trail window (frmAuditTrail): a text shown as a list of lines.

#include <QDialog>

class QListWidget;

namespace quorvel {

class AuditTrailWindow : public QDialog {
    Q_OBJECT
public:
    explicit AuditTrailWindow(QWidget* parent = nullptr);

    // Caption and rows: `text` split at every CR LF, empty pieces kept; an
    // empty text gives no rows.
    void fill(const QString& caption, const QString& text);
    QListWidget* list() const { return m_list; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QListWidget* m_list;
};

} // namespace quorvel
