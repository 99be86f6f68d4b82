#include "app/interactive_session.h"

#include <string_view>

#include "analysis/classic_cascade.h"

namespace zeld {

bool panel_wanted(bool no_panel, const char* zeld_panel) {
  if (no_panel) return false;
  if (zeld_panel == nullptr) return true;
  const std::string_view value = zeld_panel;
  return value != "0" && value != "off" && value != "no";
}

InteractiveSession::InteractiveSession(InteractiveOptions options)
    : options_(options), shown_panel_(std::make_shared<std::optional<ResultPanel>>()) {}

void InteractiveSession::designed(FilterOrder order, const PassState& state) {
  if (options_.summary) designs_.push_back({order, state});
  if (options_.panel) {
    *shown_panel_ = result_panel_of(classic_cascade(order, state.sheet), state.sheet.tolerance_pct);
  }
}

void InteractiveSession::pass_ended() {
  shown_panel_->reset();
}

PanelPainter InteractiveSession::panel_painter() const {
  return [shown = shown_panel_](SidePanel& area) {
    if (*shown) paint_result_panel(**shown, area);
  };
}

}  // namespace zeld
