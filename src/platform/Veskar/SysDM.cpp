#include "Veskar/SysDM.h"

#include <algorithm>

namespace {
TSysDM& DefaultSysDM()
{
    static TSysDM module;
    return module;
}

template <class Map, class Value>
Value LookUp(const Map& map, const QString& name, Value fallback)
{
    auto it = map.find(name.toLower());
    return it == map.end() ? fallback : it->second;
}
}

TSysDM* SysDM = &DefaultSysDM();

void SetSysDM(TSysDM* module) { SysDM = module ? module : &DefaultSysDM(); }

QString TSysDM::GetSysParamValue(const QString& Name, bool, const QString& Default) const
{
    for (const auto& [name, value] : FSysParams)
        if (name.compare(Name, Qt::CaseInsensitive) == 0)
            return value;
    return Default;
}

bool TSysDM::HasSysParam(const QString& Name) const
{
    return std::any_of(FSysParams.begin(), FSysParams.end(),
                       [&](const auto& p) { return p.first.compare(Name, Qt::CaseInsensitive) == 0; });
}

void TSysDM::SetSysParam(const QString& Name, const QString& Value)
{
    for (auto& [name, value] : FSysParams)
        if (name.compare(Name, Qt::CaseInsensitive) == 0) {
            value = Value;
            return;
        }
    FSysParams.emplace_back(Name, Value);
}

void TSysDM::RemoveSysParam(const QString& Name)
{
    FSysParams.erase(std::remove_if(FSysParams.begin(), FSysParams.end(),
                                    [&](const auto& p) { return p.first.compare(Name, Qt::CaseInsensitive) == 0; }),
                     FSysParams.end());
}

bool TSysDM::HasSysRight(const QString& Name) const { return LookUp(FRights, Name, false); }
void TSysDM::SetSysRight(const QString& Name, bool granted) { FRights[Name.toLower()] = granted; }

TReferenceAccessMode TSysDM::GetReferenceAccessMode(const QString& Name) const
{
    return LookUp(FAccessModes, Name, TReferenceAccessMode::ramFull);
}

void TSysDM::SetReferenceAccessMode(const QString& Name, TReferenceAccessMode mode) { FAccessModes[Name.toLower()] = mode; }

bool TSysDM::GetIsReference(const QString& Name) const { return LookUp(FIsReference, Name, false); }
void TSysDM::SetIsReference(const QString& Name, bool isReference) { FIsReference[Name.toLower()] = isReference; }

QString TSysDM::GetClientDocumentNameFromDocClassID(qint64 ClassID) const
{
    const TDocumentClassInfo* info = FindDocumentClass(ClassID);
    return info ? info->ClientDocumentName : QString();
}

void TSysDM::AddDocumentClass(const TDocumentClassInfo& info)
{
    for (TDocumentClassInfo& existing : FDocumentClasses)
        if (existing.ID == info.ID) {
            existing = info;
            return;
        }
    FDocumentClasses.push_back(info);
}

const TDocumentClassInfo* TSysDM::FindDocumentClass(qint64 ClassID) const
{
    for (const TDocumentClassInfo& info : FDocumentClasses)
        if (info.ID == ClassID)
            return &info;
    return nullptr;
}

bool TSysDM::HasDocumentRight(qint64 DocumentClassID, qint64 DispStatusID, const QString& Name) const
{
    return std::any_of(FDocumentRights.begin(), FDocumentRights.end(), [&](const TDocumentRightInfo& r) {
        return r.DocumentClassID == DocumentClassID && r.DispStatusID == DispStatusID
            && r.Name.compare(Name, Qt::CaseInsensitive) == 0;
    });
}

void TSysDM::Clear()
{
    FBudgetID = FFinYear = FOrgID = FSysUserID = 0;
    FSysParams.clear();
    FRights.clear();
    FAccessModes.clear();
    FIsReference.clear();
    FDocumentClasses.clear();
    FStatuses.clear();
    FDocumentRights.clear();
}
