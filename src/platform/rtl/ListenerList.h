#pragma once
// A list of non-owning listeners of one subject. A listener may unregister
// itself, or another, while being notified: a notification goes to the
// listeners registered when it starts that are still registered on their turn.

#include <algorithm>
#include <utility>
#include <vector>

template <class T>
class TListenerList
{
public:
    void Add(T* listener)
    {
        if (!Contains(listener))
            FItems.push_back(listener);
    }
    void Remove(T* listener) { FItems.erase(std::remove(FItems.begin(), FItems.end(), listener), FItems.end()); }
    bool Contains(const T* listener) const { return std::find(FItems.begin(), FItems.end(), listener) != FItems.end(); }

    template <class Fn>
    void ForEach(Fn fn) const
    {
        const std::vector<T*> snapshot = FItems;
        for (T* listener : snapshot)
            if (Contains(listener))
                fn(listener);
    }

    // Empties the list and hands back what it held, for a subject being destroyed.
    std::vector<T*> Take() { return std::exchange(FItems, {}); }

    // Moves listener from the subject bound (if any) to target (if any) and
    // records target in bound; Subject registers through Add and Remove.
    template <class Subject>
    static void Rebind(Subject*& bound, Subject* target, T* listener,
                       void (Subject::*add)(T*), void (Subject::*remove)(T*))
    {
        if (bound == target)
            return;
        if (bound)
            (bound->*remove)(listener);
        bound = target;
        if (bound)
            (bound->*add)(listener);
    }

private:
    std::vector<T*> FItems;
};
