#include "model_notice.hpp"

#include "ixel/embedded_model_record.hpp"
#include "ixel/warning.hpp"

namespace ixel {
namespace {

constexpr const char* kStandInModelWarning =
    "the embedded speech model is a stand-in: speech recognition will not work; "
    "build with the published model (scripts/fetch-model.sh) to have it";

}  // namespace

void warn_about_embedded_model() {
    if (kEmbeddedModel.kind == EmbeddedModel::Kind::stand_in) warn(kStandInModelWarning);
}

}  // namespace ixel
