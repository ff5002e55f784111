#pragma once
// What the build knows about the speech model archive that it embeds. The
// record itself is generated: include "ixel/embedded_model_record.hpp" for
// the constant ixel::kEmbeddedModel.
#include <cstdint>
#include <string_view>

namespace ixel {

struct EmbeddedModel {
    enum class Kind {
        verified,    // made by scripts/fetch-model.sh from the published model
        unverified,  // an archive given to the build without a matching marker
        stand_in,    // packed by the build; holds no model
    };
    Kind kind;
    std::uint64_t size;       // bytes of the archive
    std::string_view sha256;  // of the archive, lower-case hex
};

}  // namespace ixel
