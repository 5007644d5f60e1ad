// The picture in the window: the raster in colour in a texture of its own size, drawn scaled as
// --scale and --aspect ask (sharply by default) and letterboxed into the renderer's output.
#pragma once

#include <cstdint>
#include <string>

#include "hosts/common/picture_layout.h"
#include "hosts/sdl/frame_slot.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_PixelFormat;
struct SDL_Rect;

class SdlPicture {
 public:
  SdlPicture() = default;
  ~SdlPicture() { Close(); }
  SdlPicture(const SdlPicture&) = delete;
  SdlPicture& operator=(const SdlPicture&) = delete;

  // Draws with renderer in its textures' format (an SDL_PIXELFORMAT_*); canMagnify: the
  // renderer draws into textures; maxTextureSide: its largest texture's side. False and error
  // (one line) when the format cannot be had.
  bool Open(SDL_Renderer* renderer, uint32_t format, bool canMagnify, int maxTextureSide, std::string& error);
  // How the picture is scaled and its shape (sharp and 4:3 until set).
  void SetLayout(picture_layout::ScaleMode scale, picture_layout::Aspect aspect) {
    scale_ = scale;
    aspect_ = aspect;
  }
  // Lets go of the textures and the format (before the renderer goes).
  void Close();
  // The renderer lost its textures: they are made anew with the next picture.
  void DestroyTextures();
  // The blown-up raster is to be drawn again from the source (the output's size changed, the
  // renderer's targets were reset).
  void MarkStale() { magnifiedStale_ = true; }
  // A picture has been put in.
  bool HasPicture() const { return source_ != nullptr; }
  uint32_t format() const { return format_; }

  // Puts picture into the source texture in colour; the renderer's calls' CPU time goes to cpuNs.
  void Upload(const SlotPicture& picture, int64_t& cpuNs);
  // Draws the picture into the renderer's output of outW x outH pixels.
  void Draw(int outW, int outH);

 private:
  // Black where the picture is not: the bars on either side of r, and above and below it.
  void DrawBars(const picture_layout::Rect& r, int outW, int outH);
  // Sharp scaling: the raster blown up by the whole factors fx x fy (every pixel the same size),
  // then shrunk smoothly to dest, so no row or column comes out wider. False when it could not
  // be drawn.
  bool DrawSharp(const SDL_Rect& dest, int fx, int fy);
  // The texture of mw x mh pixels that the raster is blown up into (made when its size
  // changes); nullptr when it cannot be made.
  SDL_Texture* Magnified(int mw, int mh);
  // Plain smooth scaling, for a renderer that cannot draw into textures.
  void DrawSmooth(const SDL_Rect& dest);

  // The window's renderer, which draws the textures.
  SDL_Renderer* renderer_ = nullptr;
  // The textures' pixel format (SDL_PIXELFORMAT_*) and its layout, for the colours.
  uint32_t format_ = 0;
  SDL_PixelFormat* pixelFormat_ = nullptr;
  SDL_Texture* source_ = nullptr;     // the raster in colour, its own size
  SDL_Texture* magnified_ = nullptr;  // the raster blown up by whole factors
  int sourceWidth_ = 0;
  int magnifiedWidth_ = 0, magnifiedHeight_ = 0;
  bool magnifiedStale_ = true;  // magnified_ does not yet show source_
  bool canMagnify_ = true;      // the renderer draws into textures
  int maxTextureSide_ = 4096;
  // How the picture is scaled (--scale) and its shape (--aspect).
  picture_layout::ScaleMode scale_ = picture_layout::ScaleMode::kSharp;
  picture_layout::Aspect aspect_ = picture_layout::Aspect::k4By3;
};
