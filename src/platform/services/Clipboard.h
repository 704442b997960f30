#pragma once
// The clipboard's text format (CF_TEXT).

#include <QString>

constexpr int CF_TEXT = 1;

class IClipboard
{
public:
    virtual ~IClipboard() = default;
    virtual bool hasText() const = 0;
    virtual QString asText() const = 0;
    virtual void setAsText(const QString& text) = 0;
    bool hasFormat(int format) const { return format == CF_TEXT && hasText(); }
};

// A clipboard held in memory: the headless default and the test host's.
class TMemoryClipboard : public IClipboard
{
public:
    bool hasText() const override { return FHasText; }
    QString asText() const override { return FText; }
    void setAsText(const QString& text) override { FText = text; FHasText = true; }
    void clear() { FText.clear(); FHasText = false; }

private:
    QString FText;
    bool FHasText = false;
};

namespace Services {
IClipboard* Clipboard();
void SetClipboard(IClipboard* clipboard);
}
