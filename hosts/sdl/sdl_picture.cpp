// The window's picture: the raster's colours into a texture, and its scaling.
#include "hosts/sdl/sdl_picture.h"

#include <array>

#include <SDL.h>

#include "machine/palette.h"
#include "machine/scanout.h"
#include "hosts/sdl/cpu_timer.h"

// Only the pixel format is made here; the textures wait for the first Upload and the first sharp
// Draw. The members are set after the format is had, so a failed call leaves renderer_ as it was.
bool SdlPicture::Open(SDL_Renderer* renderer, uint32_t format, bool canMagnify, int maxTextureSide,
                      std::string& error) {
  pixelFormat_ = SDL_AllocFormat(format);
  if (!pixelFormat_) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return false;
  }
  renderer_ = renderer;
  format_ = format;
  canMagnify_ = canMagnify;
  maxTextureSide_ = maxTextureSide;
  return true;
}

// The textures go while their renderer still exists, since destroying an SDL renderer frees its
// textures too. Nulled pointers let the destructor call this again after an explicit Close.
void SdlPicture::Close() {
  DestroyTextures();
  if (pixelFormat_) SDL_FreeFormat(pixelFormat_);
  pixelFormat_ = nullptr;
  renderer_ = nullptr;
}

// With source_ null, HasPicture is false and Draw only clears to black until the next Upload makes
// a texture.
void SdlPicture::DestroyTextures() {
  if (source_) SDL_DestroyTexture(source_);
  if (magnified_) SDL_DestroyTexture(magnified_);
  source_ = magnified_ = nullptr;
  sourceWidth_ = magnifiedWidth_ = magnifiedHeight_ = 0;
  magnifiedStale_ = true;
}

void SdlPicture::Upload(const SlotPicture& picture, int64_t& cpuNs) {
  const int width = picture.width;
  if (!source_ || sourceWidth_ != width) {
    CpuTimer timer(cpuNs);
    if (source_) SDL_DestroyTexture(source_);
    source_ = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STREAMING, width, kRasterLines);
    // Stays 0 until the texture exists, so a failed creation is tried again with the next picture.
    sourceWidth_ = 0;
    if (!source_) return;
    SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(source_, SDL_BLENDMODE_NONE);
    sourceWidth_ = width;
  }
  // The 256 colours in the texture's format (opaque).
  std::array<uint32_t, 256> colours;
  // Converting the palette once per picture leaves one table lookup for each pixel below.
  for (int i = 0; i < 256; ++i) {
    const Rgb rgb = DacColour(picture.dac.data(), i);
    colours[i] = SDL_MapRGBA(pixelFormat_, rgb.red, rgb.green, rgb.blue, 255);
  }
  // The colours straight into the texture's own memory.
  void* texels = nullptr;
  int pitch = 0;
  int locked;
  {
    CpuTimer timer(cpuNs);
    locked = SDL_LockTexture(source_, nullptr, &texels, &pitch);
  }
  if (locked == 0) {
    for (int y = 0; y < kRasterLines; ++y) {
      // Rows are packed in the input but pitch bytes apart in the texture, which may pad them. At
      // width 320 and pitch 1536, row 2 is read from offset 640 and written from byte 3072.
      // Writing uint32_t needs a format of four bytes a pixel.
      const uint8_t* in = picture.pixels.data() + size_t(y) * size_t(width);
      auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texels) + size_t(y) * size_t(pitch));
      for (int x = 0; x < width; ++x) out[x] = colours[in[x]];
    }
    CpuTimer timer(cpuNs);
    SDL_UnlockTexture(source_);
  }
  magnifiedStale_ = true;
}

void SdlPicture::Draw(int outW, int outH) {
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  const picture_layout::Layout layout = picture_layout::PictureLayout(
      picture_layout::SourceOfRaster(sourceWidth_, kRasterLines), outW, outH, scale_, aspect_, maxTextureSide_);
  const picture_layout::Rect& r = layout.picture;
  if (!source_ || r.w <= 0 || r.h <= 0) {
    SDL_RenderClear(renderer_);
    return;
  }
  // Nothing clears the window on this path, so the bars must cover all that the picture leaves, in
  // the black set above.
  DrawBars(r, outW, outH);
  const SDL_Rect dest{r.x, r.y, r.w, r.h};
  // Integer scaling has whole factors already: the source as it is, by nearest sampling.
  if (!layout.smooth) {
    SDL_RenderCopy(renderer_, source_, nullptr, &dest);
    return;
  }
  if (!DrawSharp(dest, layout.factorX, layout.factorY)) DrawSmooth(dest);
}

// For a 1440 x 1080 picture at x 240 in a 1920 x 1080 output, the side bars are 240 wide, the
// right one from 1680; those above and below have height 0 and are skipped.
void SdlPicture::DrawBars(const picture_layout::Rect& r, int outW, int outH) {
  // The picture covers the rest.
  const SDL_Rect bars[4] = {{0, 0, r.x, outH},
                            {r.x + r.w, 0, outW - r.x - r.w, outH},
                            {r.x, 0, r.w, r.y},
                            {r.x, r.y + r.h, r.w, outH - r.y - r.h}};
  for (const SDL_Rect& bar : bars)
    if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer_, &bar);
}

bool SdlPicture::DrawSharp(const SDL_Rect& dest, int fx, int fy) {
  const int mw = sourceWidth_ * fx, mh = kRasterLines * fy;
  // Blown up to the picture's size exactly: drawn as it is.
  if (mw == dest.w && mh == dest.h) return SDL_RenderCopy(renderer_, source_, nullptr, &dest) == 0;
  if (!canMagnify_) return false;
  bool drawn = false;
  if (SDL_Texture* magnified = Magnified(mw, mh)) {
    // Redrawing an unchanged picture skips this step and reuses the enlarged texture.
    if (magnifiedStale_ && SDL_SetRenderTarget(renderer_, magnified) == 0) {
      SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
      // The window must be the target again before the enlarged texture is drawn to it.
      SDL_SetRenderTarget(renderer_, nullptr);
      magnifiedStale_ = false;
    }
    drawn = !magnifiedStale_ && SDL_RenderCopy(renderer_, magnified, nullptr, &dest) == 0;
  }
  // A renderer that fails at it once draws smoothly from then on.
  if (!drawn) canMagnify_ = false;
  return drawn;
}

SDL_Texture* SdlPicture::Magnified(int mw, int mh) {
  if (magnified_ && magnifiedWidth_ == mw && magnifiedHeight_ == mh) return magnified_;
  if (magnified_) SDL_DestroyTexture(magnified_);
  magnified_ = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_TARGET, mw, mh);
  magnifiedWidth_ = mw, magnifiedHeight_ = mh;
  magnifiedStale_ = true;
  if (magnified_) {
    // Linear sampling smooths only this last shrink; the enlargement samples source_ by nearest.
    SDL_SetTextureScaleMode(magnified_, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(magnified_, SDL_BLENDMODE_NONE);
  }
  return magnified_;
}

void SdlPicture::DrawSmooth(const SDL_Rect& dest) {
  SDL_SetTextureScaleMode(source_, SDL_ScaleModeLinear);
  SDL_RenderCopy(renderer_, source_, nullptr, &dest);
  // Integer scaling and DrawSharp rely on source_ being sampled by nearest.
  SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
}
