/*
 * Answers command records from a table of held values: each request is copied and the copy gets
 * its answer, error and attempt count.
 */
#include "link/VirtualDevice.h"

#include "link/DeviceNames.h"
#include "link/LinkTypes.h"

namespace {

// What a device answers for a parameter it does not have.
constexpr int kNoSuchParam = 2;

} // namespace

TVirtualDevice::TVirtualDevice(int DvcType, const QString &Firmware, QObject *Parent)
    : QObject(Parent), Type(DvcType), FirmwareText(Firmware)
{
}

// Also makes the name known: Answer refuses to read or write a name never set here.
void TVirtualDevice::SetValue(const QString &Name, const QString &Value)
{
    Store.insert(Name, Value);
}

TCmdData TVirtualDevice::Answer(const TCmdData &C)
{
    TCmdData R = C;
    R.Answer.clear();
    R.Error = 0;
    R.Attempt = C.Attempt + 1;
    if (C.Cmd == QLatin1String("R")) {
        if (Store.contains(C.Prm))
            R.Answer = Store.value(C.Prm);
        else
            R.Error = kNoSuchParam;
    } else if (C.Cmd == QLatin1String("W")) {
        if (!Store.contains(C.Prm)) {
            R.Error = kNoSuchParam;
            return R;
        }
        // Stored before the signal goes out, so a directly connected slot that asks for Value
        // already gets the new text.
        Store.insert(C.Prm, C.Value);
        emit SignWritten(C.Prm, C.Value);
    } else if (C.Cmd == QLatin1String("V")) {
        R.Answer = DeviceLatinName(unsigned(Type)) + QLatin1Char(' ') + FirmwareText;
    } else if (C.Cmd != QLatin1String("S") && C.Cmd != QLatin1String("D")) {
        R.Error = LinkErr::UnknownCmd;
    }
    return R;
}
