// A clip-playing interface of default bodies; nothing in the library uses it.
#pragma once

class CAdvancedFrameBuffer {
 public:
  virtual ~CAdvancedFrameBuffer() = default;
  virtual const char* StartPlaying(int);
  virtual const char* StopPlaying(int);
  virtual const char* GetLastClipErrorMsg();
  virtual const char* PrepareToPlayClip(int, int, int);
  virtual const char* GetFirstFrame(int, int, int);
};
