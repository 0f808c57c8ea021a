// The registry of working memory blocks: every block the program takes is registered here, so
// a block can be freed from the address the code holds and everything left is released at exit.
// It also reports misuse (a null address, an unknown address, too many blocks).
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "kb/messages.h"

namespace zorad {

using BlockHandle = std::uint32_t;

class MemoryRegistry {
public:
  static constexpr int kCapacity = 2000;

  explicit MemoryRegistry(Messenger& messenger) : messenger_(messenger) {}
  ~MemoryRegistry();
  MemoryRegistry(const MemoryRegistry&) = delete;
  MemoryRegistry& operator=(const MemoryRegistry&) = delete;

  // A new zero-filled, registered block, or null after message 522. With the registry full the
  // block is refused (message 523): a block that could not be registered could never be freed.
  std::uint8_t* allocBlock(std::uint32_t bytes);
  // Frees the block at the address (message 521 for null, 524 when it is unknown).
  void disposeBlock(const void* address);

  bool registerHandle(BlockHandle handle);
  void unregisterHandle(BlockHandle handle);
  // 0 when the address is not the start of a block.
  BlockHandle handleOfPointer(const void* address) const;
  // Frees the block behind the handle without touching the registry list.
  void freeBlock(BlockHandle handle);

  // The exit routine: frees every block still registered.
  void releaseAll();

  int count() const { return static_cast<int>(handles_.size()); }
  int largestCount() const { return largest_; }
  std::uint32_t blockSize(const void* address) const;
  const std::vector<BlockHandle>& handles() const { return handles_; }

private:
  struct Block {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::uint32_t size;
  };
  Messenger& messenger_;
  std::vector<BlockHandle> handles_;
  std::unordered_map<BlockHandle, Block> blocks_;
  std::unordered_map<const void*, BlockHandle> byAddress_;
  BlockHandle nextHandle_ = 1;
  int largest_ = 0;
};

}  // namespace zorad
