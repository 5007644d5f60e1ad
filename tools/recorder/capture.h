// The recorder's captures: indexed PNG frames with their table, text-screen lines.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "machine/host.h"

// The text screen of a frame as a JSON line: characters as Unicode, attributes as hex.
std::string TextFrameJson(const DisplayFrame& frame);

// "cannot write PATH: CAUSE", the cause from an errno value.
std::string CannotWrite(const std::string& path, int error);

// Removes a file that the recorder made: only a regular file, never a link (nor what it points
// to), a device or a pipe that was named as the output.
void RemoveOwnFile(const std::string& path);

// Whether a file name is of the recorder's frames: six or more digits, then ".png".
bool IsFrameName(const std::string& name);

// An output file written through stdio that keeps the cause of its first failed write.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile() { Discard(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the file, or empties one that is there; false and "cannot write …" when it cannot.
  bool Open(const std::string& path, std::string& error);
  bool IsOpen() const { return file_ != nullptr; }
  void Write(const void* data, size_t bytes);
  void Write(const std::string& text) { Write(text.data(), text.size()); }
  // True once a write has failed.
  bool Failed() const { return error_ != 0; }
  // Closes the file. False and "cannot write …" when any write failed: the file is removed
  // then, if Open made it.
  bool Close(std::string& error);
  // Closes the file and removes it if Open made it (nothing left of a run that did not happen).
  void Discard();
  const std::string& path() const { return path_; }

 private:
  // Removes the file if Open made it.
  void Remove();

  FILE* file_ = nullptr;
  std::string path_;
  int error_ = 0;         // the errno of the first failure
  bool created_ = false;  // Open made the file (nothing was there)
};

// --frames DIR: every frame given as DIR/NNNNNN.png and a line of DIR/frames.tsv
// (frame ms scene mode width height). The PNGs are encoded and written on worker threads (on the
// thread that adds them where no worker can be started); the table's lines follow in the frames'
// order, a line only once its PNG is complete. PNGs that an earlier run left in DIR (every file
// named as IsFrameName says) are removed first, so that the folder holds the frames its table
// lists.
class FrameWriter {
 public:
  explicit FrameWriter(std::string dir);
  // Waits for the threads; a table that was not finished is closed as it is.
  ~FrameWriter();
  FrameWriter(const FrameWriter&) = delete;
  FrameWriter& operator=(const FrameWriter&) = delete;

  // Makes the folder, starts frames.tsv with its heading and removes earlier frames; false and a
  // one-line error ("cannot write …") when it cannot.
  bool Open(std::string& error);
  // Queues a copy of a frame (waits while many are queued). Ignored once a write has failed.
  void Add(const DisplayFrame& frame);
  // True once a write has failed (the run should end).
  bool Failed();
  // Writes every queued frame and closes the table. False and a one-line error when a write
  // failed: the PNG being written then has been removed, and the table lists the frames
  // written before it (and no other PNG is left).
  bool Finish(std::string& error);
  // Removes frames.tsv (the run did not start after all).
  void Discard();

 private:
  struct Job;
  // An encoder thread: encodes and writes PNGs.
  void Encode();
  // The table's thread: writes the lines of written PNGs in order.
  void List();
  // Lists the written jobs at the front of the queue, with mutex_ held; false after a failure.
  bool ListWritten();
  // Removes the PNGs of an earlier run; false and "cannot write DIR: cause" when one stays.
  bool RemoveEarlierFrames(std::string& error);
  // Starts the encoders and the table's thread, as many as can be had.
  void StartThreads();
  // Writes a job's PNG; 0 or the errno of the failure (the file is removed then).
  static int WritePng(Job& job);
  // Removes the files of written jobs that will not be listed (after a failure).
  void RemoveUnlisted();
  void Stop();

  std::string dir_;
  FILE* table_ = nullptr;
  long tableBytes_ = 0;  // the table's length up to its last whole line
  std::mutex mutex_;
  std::condition_variable work_;             // a job to encode, or stopping
  std::condition_variable written_;          // a job written, or a failure
  std::condition_variable space_;            // room in the queue, or a failure
  std::deque<std::unique_ptr<Job>> queued_;  // in the frames' order, until written
  std::deque<Job*> toEncode_;                // the queued jobs not yet taken by an encoder
  bool stopping_ = false;
  bool failed_ = false;
  bool onCaller_ = false;  // no threads: Add writes each frame itself
  std::string error_;
  std::vector<std::thread> encoders_;
  std::thread lister_;
};
