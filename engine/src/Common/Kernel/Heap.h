#pragma once
// The 1-based binary heap that orders the connection list and the active voices.

namespace talvexsynth
{

/**
    Adds entries[count] to the heap entries[1 ... count - 1]: sifts up while the parent does not
    come strictly before it (before(a, b): a belongs nearer the root than b).
*/
template <typename T, typename Before>
void HeapSiftUp(T* entries, int index, Before before)
{
    while (index > 1 && !before(entries[index / 2], entries[index]))
    {
        const T parent = entries[index / 2];
        entries[index / 2] = entries[index];
        entries[index] = parent;
        index /= 2;
    }
}

/**
    Heap sort of entries[1 ... last]: the root goes to the end each time, so the result runs in
    the opposite order of before.
*/
template <typename T, typename Before>
void HeapSort(T* entries, int last, Before before)
{
    for (; last > 1; --last)
    {
        const T root = entries[1];
        entries[1] = entries[last];
        entries[last] = root;
        int i = 1;
        for (;;)
        {
            int child = 2 * i;
            if (child >= last)
                break;
            if (child + 1 < last && before(entries[child + 1], entries[child]))
                ++child;
            if (!before(entries[child], entries[i]))
                break;
            const T swap = entries[i];
            entries[i] = entries[child];
            entries[child] = swap;
            i = child;
        }
    }
}

} // namespace talvexsynth
