#pragma once
// The start-up notice about the speech model the build embeds: a build
// with the stand-in model warns that speech recognition will not work
// (model_notice.cpp reads the record the asset generator writes).
namespace ixel {

void warn_about_embedded_model();

}  // namespace ixel
