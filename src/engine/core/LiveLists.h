#pragma once
// Small helpers for the systems' lists of live components (cameras, lights, canvases):
// a few entries each, changed when components switch on and off, walked every frame.

#include <utility>
#include <vector>

namespace engine {

/// Adds to or removes from a list of live components (no duplicates, order kept).
template <class T>
void listAdd(std::vector<T*>& list, T* item) {
    for (T* e : list)
        if (e == item) return;
    list.push_back(item);
}
template <class T>
void listRemove(std::vector<T*>& list, T* item) {
    std::erase(list, item);
}
/// Stable in-place sort for the few cameras and lights of a frame: unlike
/// std::stable_sort it never allocates.
template <class T, class Less>
void insertionSort(std::vector<T>& v, Less less) {
    for (size_t i = 1; i < v.size(); ++i)
        for (size_t j = i; j > 0 && less(v[j], v[j - 1]); --j) std::swap(v[j], v[j - 1]);
}

}  // namespace engine
