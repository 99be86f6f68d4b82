#include "cascade/cascade.h"

namespace zeld {

double Cascade::gain() const {
  double product = 1;
  for (const CascadeStage& stage : stages) product *= stage.gain;
  return product;
}

int Cascade::order() const {
  int poles = 0;
  for (const CascadeStage& stage : stages) {
    poles += stage.kind == SectionKind::Pair ? 2 : stage.kind == SectionKind::Real ? 1 : 0;
  }
  return poles;
}

const CascadePart* Cascade::part(std::string_view designator) const {
  for (const CascadePart& p : parts) {
    if (p.designator == designator) return &p;
  }
  return nullptr;
}

CascadePart* Cascade::part(std::string_view designator) {
  for (CascadePart& p : parts) {
    if (p.designator == designator) return &p;
  }
  return nullptr;
}

const CascadeOpAmp* Cascade::opamp(std::string_view designator) const {
  for (const CascadeOpAmp& o : opamps) {
    if (o.designator == designator) return &o;
  }
  return nullptr;
}

}  // namespace zeld
