#pragma once
// The host's system data module: the current budget, year, organisation and
// user, system parameters, rights, reference access and document classes. The
// host installs it (the test host its fixture). The tables are plain data and the
// single source: the data sets (cds_*) are read-only views over local stores,
// made on first use and refilled whenever their table changes, so a data set
// held elsewhere (a lookup field's LookupDataSet) always shows the tables.

#include "rtl/Component.h"

#include <QHash>
#include <QString>
#include <array>
#include <map>
#include <memory>
#include <vector>

class TNDataSet;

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

struct TOperTypeInfo
{
    qint64 ID = 0;
    QString Caption;
};

class TSysDM : public TComponent
{
public:
    explicit TSysDM(TComponent* owner = nullptr);
    ~TSysDM() override;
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

    // The amount editors and the creation of documents are allowed here.
    bool DocEditorsAllowed() const { return FDocEditorsAllowed; }
    void SetDocEditorsAllowed(bool allowed) { FDocEditorsAllowed = allowed; }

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

    void AddDocumentStatus(const TDocumentStatusInfo& info);
    const std::vector<TDocumentStatusInfo>& DocumentStatuses() const { return FStatuses; }
    void AddDocumentRight(const TDocumentRightInfo& info);
    const std::vector<TDocumentRightInfo>& DocumentRights() const { return FDocumentRights; }
    // What a menu shows for a document action ("sign"); the name itself when unset.
    void SetDocumentActionCaption(const QString& Name, const QString& Caption) { FActionCaptions[Name] = Caption; }
    QString DocumentActionCaption(const QString& Name) const { return FActionCaptions.value(Name, Name); }
    bool HasDocumentRight(qint64 DocumentClassID, qint64 DispStatusID, const QString& Name) const;

    // Replaces the caption of an operation type already there.
    void AddOperType(const TOperTypeInfo& info);
    const std::vector<TOperTypeInfo>& OperTypes() const { return FOperTypes; }

    // Data-set views of the tables, open and read-only. The pointers stay valid
    // for the module's life.
    TNDataSet* cds_SysParam_();        // NAME, PARAM_VALUE (the raw text of SysParams)
    TNDataSet* cds_DocumentClass_();   // ID, CAPTION
    TNDataSet* cds_DocStatus_();       // DOCUMENTCLASS_ID, DISPSTATUS_ID, CAPTION
    TNDataSet* cds_DocRight_();        // DOCUMENTCLASS_ID, DISPSTATUS_ID, NAME
    TNDataSet* cds_OperType_();        // OPERTYPE_ID, CAPTION

    // Back to an empty module (tests).
    void Clear();

private:
    enum TTable { tSysParams, tDocumentClasses, tDocumentStatuses, tDocumentRights, tOperTypes, tTableCount };
    class TView;
    TNDataSet* View(TTable table);
    // Refills the table's view when it has been made.
    void Changed(TTable table);
    void Fill(TTable table, TView& view) const;

    qint64 FBudgetID = 0;
    qint64 FFinYear = 0;
    qint64 FOrgID = 0;
    qint64 FSysUserID = 0;
    bool FDocEditorsAllowed = false;
    std::vector<std::pair<QString, QString>> FSysParams;
    std::map<QString, bool> FRights;                        // by lower-case name
    std::map<QString, TReferenceAccessMode> FAccessModes;   // by lower-case name
    std::map<QString, bool> FIsReference;                   // by lower-case name
    std::vector<TDocumentClassInfo> FDocumentClasses;
    std::vector<TDocumentStatusInfo> FStatuses;
    std::vector<TDocumentRightInfo> FDocumentRights;
    std::vector<TOperTypeInfo> FOperTypes;
    QHash<QString, QString> FActionCaptions;
    std::array<std::unique_ptr<TView>, tTableCount> FViews;
};

// The installed module; an empty default until the host installs its own.
extern TSysDM* SysDM;
// nullptr puts the empty default back.
void SetSysDM(TSysDM* module);
