#pragma once
// TFilter: the framework's row filter. The host's reference machinery asks it
// of every row of a store whether the row passes.

class TNDataStore;
class TNRowRef;

class TFilter {
public:
    virtual ~TFilter() = default;
    virtual void Filter(TNDataStore* DataStore, const TNRowRef& Row, bool& Accept) = 0;
};
