#pragma once
// The picture options of the image control that image items map to: cropping to the opaque part
// and the automatic quarter turn when the picture's orientation differs from the box's.

#include <cstdint>

enum class TImgCropMode : uint8_t { None, Image, Area };
enum class TImgAutoRotateMode : uint8_t { None, Left, Right };
