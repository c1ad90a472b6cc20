#pragma once
// Keeps every tab of a tab widget on its bar: when the captions would not
// all fit its width, the longest are shortened first, all to one width and
// ending in "…", so that short captions stay whole and a long one keeps its
// beginning. Each tab's tool tip holds its whole caption.

#include <QObject>
#include <QStringList>

class QTabWidget;

namespace quorvel {

class TabCaptionFitter : public QObject {
public:
    // `tabs` must hold one tab per caption; the fitter belongs to it.
    TabCaptionFitter(QTabWidget* tabs, const QStringList& captions);

    // Fits the captions to the tab widget's width as it stands.
    void fit();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTabWidget* m_tabs;
    QStringList m_captions;
    int m_fittedWidth = -1;
};

} // namespace quorvel
