/*
 * Keeps three containers in step: the list of registered handles, the blocks that own the memory,
 * and a lookup from start address to handle. allocBlock fills all three, and disposeBlock goes
 * from address to handle and clears all three. Handles count up from 1, so 0 means no block.
 */
#include "kb/registry.h"

#include <algorithm>
#include <new>

namespace zorad {

MemoryRegistry::~MemoryRegistry() { releaseAll(); }

std::uint8_t* MemoryRegistry::allocBlock(std::uint32_t bytes) {
  if (count() >= kCapacity) {
    messenger_.showInfo(stringTableText(523));
    return nullptr;
  }
  // A request for 0 bytes still gets one byte, so it has an address to be found by, while
  // blockSize reports 0.
  std::unique_ptr<std::uint8_t[]> mem(new (std::nothrow) std::uint8_t[bytes ? bytes : 1]());
  if (!mem) {
    messenger_.showInfo(stringTableText(522));
    return nullptr;
  }
  BlockHandle h = nextHandle_++;
  std::uint8_t* p = mem.get();
  blocks_.emplace(h, Block{std::move(mem), bytes});
  byAddress_.emplace(p, h);
  registerHandle(h);
  return p;
}

bool MemoryRegistry::registerHandle(BlockHandle handle) {
  handles_.push_back(handle);
  largest_ = std::max(largest_, count());
  if (count() == kCapacity) messenger_.showInfo(stringTableText(523));
  return true;
}

void MemoryRegistry::unregisterHandle(BlockHandle handle) {
  auto it = std::find(handles_.begin(), handles_.end(), handle);
  if (it == handles_.end()) {
    messenger_.showInfo(stringTableText(524));
    return;
  }
  handles_.erase(it);
}

BlockHandle MemoryRegistry::handleOfPointer(const void* address) const {
  auto it = byAddress_.find(address);
  return it == byAddress_.end() ? 0 : it->second;
}

std::uint32_t MemoryRegistry::blockSize(const void* address) const {
  auto h = handleOfPointer(address);
  if (!h) return 0;
  return blocks_.at(h).size;
}

void MemoryRegistry::freeBlock(BlockHandle handle) {
  auto it = blocks_.find(handle);
  if (it == blocks_.end()) return;
  // The address entry goes first, since its key is read from the block that the next line
  // destroys.
  byAddress_.erase(it->second.bytes.get());
  blocks_.erase(it);
}

void MemoryRegistry::disposeBlock(const void* address) {
  if (!address) {
    messenger_.showInfo(stringTableText(521));
    return;
  }
  BlockHandle h = handleOfPointer(address);
  if (!h) {
    messenger_.showInfo(stringTableText(524));
    return;
  }
  freeBlock(h);
  unregisterHandle(h);
}

void MemoryRegistry::releaseAll() {
  // freeBlock leaves handles_ alone, so the loop's iterators stay valid.
  for (BlockHandle h : handles_) freeBlock(h);
  handles_.clear();
  blocks_.clear();
  byAddress_.clear();
}

}  // namespace zorad
