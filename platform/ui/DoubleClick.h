#pragma once

#include <functional>

class QAbstractItemView;

namespace platform {

// Calls `handler` for every double-click of the left mouse button anywhere
// in `view`, on an item or on the empty part around the items (where the
// toolkit's own double-click signals stay silent). The watch lives and ends
// with the view.
void OnDoubleClick(QAbstractItemView& view, std::function<void()> handler);

}  // namespace platform
