#pragma once
// The start-up notice about the speech model the build embeds: a build
// with the stand-in model warns that speech recognition will not work. The
// build picks the source: model_notice.cpp reads the generated record,
// model_not_embedded.cpp serves a build that embeds no model and no pages.
namespace ixel {

void warn_about_embedded_model();

}  // namespace ixel
