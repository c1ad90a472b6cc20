/*
 * Shortens tab captions to fit the tab widget's width. The fitter is a child of the tab widget and
 * watches its resize events. On each change of width, fit() finds by halving the largest eliding
 * width at which the bar's size hint fits.
 */
#include "settings/TabCaptionFitter.h"

#include <QEvent>
#include <QFontMetrics>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

namespace quorvel {

TabCaptionFitter::TabCaptionFitter(QTabWidget* tabs, const QStringList& captions)
    : QObject(tabs), m_tabs(tabs), m_captions(captions)
{
    for (int i = 0; i < m_captions.size(); ++i)
        m_tabs->setTabToolTip(i, m_captions[i]);
    m_tabs->installEventFilter(this);
}

void TabCaptionFitter::fit()
{
    QTabBar* bar = m_tabs->tabBar();
    const QFontMetrics metrics = bar->fontMetrics();
    // The bar starts a little in from the widget's edge.
    const int available = m_tabs->width() - metrics.height();
    auto shownWithin = [&](int cap) {
        for (int i = 0; i < m_captions.size(); ++i)
            bar->setTabText(i, metrics.elidedText(m_captions[i], Qt::ElideRight, cap));
        return bar->sizeHint().width() <= available;
    };
    int widest = 0;
    for (const QString& caption : m_captions)
        widest = std::max(widest, metrics.horizontalAdvance(caption));
    // One pixel beyond the widest caption leaves every caption whole; if that fits, nothing is
    // shortened.
    if (shownWithin(widest + 1))
        return;
    // The largest width every long caption may take, found by halving; at
    // worst each keeps a few letters.
    int low = 3 * metrics.averageCharWidth();
    int high = widest;
    while (low < high) {
        // Rounding up ensures that setting low to middle always moves: low 30 and high 31 try 31.
        const int middle = (low + high + 1) / 2;
        if (shownWithin(middle))
            low = middle;
        else
            high = middle - 1;
    }
    // The last width tried may have failed, so the best one found is applied again.
    shownWithin(low);
}

bool TabCaptionFitter::eventFilter(QObject* watched, QEvent* event)
{
    // A resize that changes only the height does not cause a refit.
    if (watched == m_tabs && event->type() == QEvent::Resize && m_tabs->width() != m_fittedWidth) {
        m_fittedWidth = m_tabs->width();
        fit();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorvel
