/*
 * Sets Qt tables up with one fixed report-list look; MakeReportView applies each setting and ends
 * with KeepSelectionVisible.
 */
#include "platform/ui/ReportView.h"

#include <QHeaderView>
#include <QTableWidget>

namespace platform {

void KeepSelectionVisible(QWidget& view) {
  QPalette palette = view.palette();
  for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
    // Copying the Active colours into the Inactive group makes an unfocused list draw its
    // selection as a focused one does.
    palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
  }
  view.setPalette(palette);
}

void MakeReportView(QTableWidget& view, QAbstractItemView::SelectionMode selection) {
  view.verticalHeader()->hide();
  // A 15-pixel font gives 20-pixel rows.
  view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 5);
  view.setShowGrid(true);
  view.setWordWrap(false);
  view.setSelectionBehavior(QAbstractItemView::SelectRows);
  view.setSelectionMode(selection);
  view.setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab moves on to the next control; the arrow keys move inside the list.
  view.setTabKeyNavigation(false);
  KeepSelectionVisible(view);
}

}  // namespace platform
