// Process-wide binding state: see shared_state.h.

#include "tclbinding/shared_state.h"

#include <algorithm>
#include <vector>

namespace {

// Created with the first shared item, deleted with the last.
std::vector<DvWorkspace::Item*>* sharedItems = nullptr;
// Only advance changes it, by one each call, so a path that recorded an earlier value never
// compares equal to current() again.
long pathGeneration = 0;

}  // namespace

DvWorkspace::Item* DvShared::find(const char* tag, int length) {
  if (sharedItems == nullptr) return nullptr;
  // Searched in the order items were added, so when two items share a tag the earlier one is
  // found.
  for (DvWorkspace::Item* item : *sharedItems) {
    if (item->hasTag(tag, length)) return item;
  }
  return nullptr;
}

void DvShared::add(DvWorkspace::Item* item) {
  if (sharedItems == nullptr) sharedItems = new std::vector<DvWorkspace::Item*>;
  sharedItems->push_back(item);
}

void DvShared::remove(DvWorkspace::Item* item) {
  if (sharedItems == nullptr) return;
  // Only the first listing is erased, so an item added twice stays listed once.
  auto at = std::find(sharedItems->begin(), sharedItems->end(), item);
  if (at != sharedItems->end()) sharedItems->erase(at);
  if (sharedItems->empty()) {
    delete sharedItems;
    sharedItems = nullptr;
  }
}

long DvPathGeneration::current() { return pathGeneration; }

void DvPathGeneration::advance() { ++pathGeneration; }
