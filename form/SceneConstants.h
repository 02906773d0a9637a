// The fixed numbers of the scene: the display the square is centred on, the square's
// size, the side of its textures, and the light's orbit and colour encoding.
#pragma once

// The display the scene is laid out for, in pixels.
inline constexpr double DisplayWidth = 640.0;
inline constexpr double DisplayHeight = 480.0;

// Half the side of the 256 x 256 pixel square drawn in the middle of the display.
inline constexpr double QuadHalfSize = 128.0;

// Texels along each side of the three textures. The normal map is built from the height
// image's level 0 texel for texel, by passes made for levels of exactly this side.
inline constexpr int TextureSide = 256;

// The light moves this many degrees each frame, whatever the frame rate.
inline constexpr double LightAngleStep = 0.05;
// The angle wraps back by a full turn only once it has gone strictly past it.
inline constexpr float LightAngleWrap = 360.0f;
// Pi to five decimals over 180: a shade below the true degree-to-radian factor, which
// is why the light passes a little short of its exact circle positions.
inline constexpr double DegreesToRadians = 3.14159 / 180.0;
inline constexpr double LightOrbitRadius = 200.0;
// A planar light direction no longer than this gets a z that completes a unit vector.
inline constexpr float PlanarLengthLimit = 1.0f;

// A height 0..1 becomes the byte height * 255; a direction component goes into its
// channel as the normal map's do (DirectionChannelScale, DirectionChannelOffset).
inline constexpr float EncodeHeightScale = 255.0f;
