#pragma once
// The host's system data module: the current budget, year, organisation and
// user, system parameters, rights, reference access and document classes. The
// host installs it (the test host its fixture); the tables are plain data here,
// so the data-set views the Parts read can be laid over them.

#include "rtl/Component.h"

#include <QString>
#include <map>
#include <vector>

enum class TReferenceAccessMode { ramFull = 0, ramReadOnly = 1, ramSelectOnly = 2, ramEdit = 3, ramNone = 4 };

struct TDocumentClassInfo
{
    qint64 ID = 0;
    QString Caption;
    QString ClientDocumentName;   // the host's document object name for the class
};

struct TDocumentStatusInfo
{
    qint64 DocumentClassID = 0;
    qint64 DispStatusID = 0;
    QString Caption;
};

struct TDocumentRightInfo
{
    qint64 DocumentClassID = 0;
    qint64 DispStatusID = 0;
    QString Name;   // "insert", ...
};

class TSysDM : public TComponent
{
public:
    explicit TSysDM(TComponent* owner = nullptr) : TComponent(owner) {}
    QString ClassName() const override { return QStringLiteral("TSysDM"); }

    qint64 BudgetID() const { return FBudgetID; }
    void SetBudgetID(qint64 id) { FBudgetID = id; }
    qint64 FinYear() const { return FFinYear; }
    void SetFinYear(qint64 year) { FFinYear = year; }
    qint64 OrgID() const { return FOrgID; }
    void SetOrgID(qint64 id) { FOrgID = id; }
    // SYSUSER_ID of the current user.
    qint64 SysUserID() const { return FSysUserID; }
    void SetSysUserID(qint64 id) { FSysUserID = id; }

    // The parameter's raw text, or Default when it is absent. ReadAgain asks the
    // host to read it from the server again; the stand-in holds one table.
    QString GetSysParamValue(const QString& Name, bool ReadAgain, const QString& Default) const;
    bool HasSysParam(const QString& Name) const;
    void SetSysParam(const QString& Name, const QString& Value);
    void RemoveSysParam(const QString& Name);
    // (NAME, PARAM_VALUE) rows, in the order they were set.
    const std::vector<std::pair<QString, QString>>& SysParams() const { return FSysParams; }

    bool HasSysRight(const QString& Name) const;
    void SetSysRight(const QString& Name, bool granted);

    // ramFull unless set otherwise.
    TReferenceAccessMode GetReferenceAccessMode(const QString& Name) const;
    void SetReferenceAccessMode(const QString& Name, TReferenceAccessMode mode);

    bool GetIsReference(const QString& Name) const;
    void SetIsReference(const QString& Name, bool isReference);

    // "" for an unknown class.
    QString GetClientDocumentNameFromDocClassID(qint64 ClassID) const;
    void AddDocumentClass(const TDocumentClassInfo& info);
    const TDocumentClassInfo* FindDocumentClass(qint64 ClassID) const;
    const std::vector<TDocumentClassInfo>& DocumentClasses() const { return FDocumentClasses; }

    void AddDocumentStatus(const TDocumentStatusInfo& info) { FStatuses.push_back(info); }
    const std::vector<TDocumentStatusInfo>& DocumentStatuses() const { return FStatuses; }
    void AddDocumentRight(const TDocumentRightInfo& info) { FDocumentRights.push_back(info); }
    const std::vector<TDocumentRightInfo>& DocumentRights() const { return FDocumentRights; }
    bool HasDocumentRight(qint64 DocumentClassID, qint64 DispStatusID, const QString& Name) const;

    // Back to an empty module (tests).
    void Clear();

private:
    qint64 FBudgetID = 0;
    qint64 FFinYear = 0;
    qint64 FOrgID = 0;
    qint64 FSysUserID = 0;
    std::vector<std::pair<QString, QString>> FSysParams;
    std::map<QString, bool> FRights;                        // by lower-case name
    std::map<QString, TReferenceAccessMode> FAccessModes;   // by lower-case name
    std::map<QString, bool> FIsReference;                   // by lower-case name
    std::vector<TDocumentClassInfo> FDocumentClasses;
    std::vector<TDocumentStatusInfo> FStatuses;
    std::vector<TDocumentRightInfo> FDocumentRights;
};

// The installed module; an empty default until the host installs its own.
extern TSysDM* SysDM;
// nullptr puts the empty default back.
void SetSysDM(TSysDM* module);
