// The images that the fwgen program builds: the adapter flash image and the
// switch EEPROM image, behind the run's image interface.
#pragma once

#include "fwgen/front/run_image.h"

class ProgramImages : public ImageFactory {
public:
    std::unique_ptr<RunImage> switch_image(const ImageRequest& request, const RunSettings& settings,
                                           MessageSink& out) override;
    std::unique_ptr<RunImage> adapter_image(const ImageRequest& request, const RunSettings& settings,
                                            MessageSink& out) override;
};
