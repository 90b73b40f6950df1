#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class cMsgBase;
class VisBaseEntity_cl;

// Gives a pooled message back however the test leaves.
struct cMsgReleaser
{
    void operator()(cMsgBase* msg) const;
};
using tPooledMsg = std::unique_ptr<cMsgBase, cMsgReleaser>;

// One message type of a catalogue table: what the generic checks below need to know of it.
struct cCatalogueTestCase
{
    int32_t id = 0;
    const char* name = "";              // the type name without "mt_"
    uint32_t capacity = 0;
    bool carriesNetId = false;
    uint32_t payloadBytes = 0;          // of the filled message, worked out by hand
    const char* dumpFields = "";        // the field lines of the filled message
    const char* dumpLineStart = "812";  // what heads the header line: the frame, or the time
    std::function<cMsgBase*()> create;
    std::function<cMsgBase*()> construct;  // a default message outside any pool
    std::function<void(cMsgBase&)> fill;   // no field left at its default
    std::function<void(const cMsgBase&, const cMsgBase&)> expectSame;
    std::function<uint32_t()> unhandledCount;
    std::function<void(bool record)> recordHandler;  // sets or clears the type's handler slot
};

// Which message the recording handlers saw last, and with which entity.
extern const cMsgBase* gHandledMsg;
extern const VisBaseEntity_cl* gHandledEntity;
extern int gHandledCalls;

// The parts of a case that follow from the message class; the table adds fill and the rest.
template <class T>
cCatalogueTestCase CatalogueCaseOf(const char* name, uint32_t capacity, uint32_t payloadBytes, T* (*create)(),
                                   void (*expectSame)(const T&, const T&), const char* dumpFields)
{
    cCatalogueTestCase c;
    c.id = T::TYPE_ID;
    c.name = name;
    c.capacity = capacity;
    c.payloadBytes = payloadBytes;
    c.dumpFields = dumpFields;
    c.create = [create]() -> cMsgBase* { return create(); };
    c.construct = []() -> cMsgBase* { return new T(); };
    c.expectSame = [expectSame](const cMsgBase& a, const cMsgBase& b) {
        expectSame(static_cast<const T&>(a), static_cast<const T&>(b));
    };
    c.unhandledCount = []() { return T::sUnhandledCount; };
    c.recordHandler = [](bool record) {
        T::sHandler = record ? +[](T& msg, VisBaseEntity_cl* entity) {
            gHandledMsg = &msg;
            gHandledEntity = entity;
            ++gHandledCalls;
        }
                             : nullptr;
    };
    return c;
}

// Net id the filled messages are sent with: peer 1, slot 1.
constexpr uint32_t CATALOGUE_NET_ID = 16385;

// Header: type id, marker, delay flag, the delay, the net id where the type carries it;
// the byte count closes the message.
uint32_t WireBytes(const cCatalogueTestCase& c);
// A filled message of the case's type, written with the delay and a net id; empty when it cannot be.
std::vector<uint8_t> FilledBytes(const cCatalogueTestCase& c, uint16_t delay);

// Runs the check on each case in turn and stops at the first fatal failure, as an ASSERT in
// the test's own loop would.
void ExpectForEachCase(const std::vector<cCatalogueTestCase>& cases,
                       const std::function<void(const cCatalogueTestCase&)>& check);
// Each type once, under its table name and with the table's net id flag; count is how many
// types the catalogue holds.
void ExpectEachTypeOnceWithItsTableName(const std::vector<cCatalogueTestCase>& cases, size_t count);

// The generic checks: each reports through gtest under the case's name. After a fatal
// failure the caller stops, as an ASSERT in its own body would.
void ExpectPoolHoldsItsCapacityAndNoMore(const cCatalogueTestCase& c);
void ExpectRoundTripOfEveryField(const cCatalogueTestCase& c, uint16_t delay);
void ExpectReleasedMessageAtItsDefaults(const cCatalogueTestCase& c);
void ExpectDumpOfHeaderAndFieldLines(const cCatalogueTestCase& c);
void ExpectEveryTruncationFails(const cCatalogueTestCase& c, uint16_t delay);
// Every read of a shorter prefix of the bytes fails without reading past it.
void ExpectEveryCutFails(const std::vector<uint8_t>& bytes, const std::function<cMsgBase*()>& create);
// A few bytes after the type byte changed at random, and with cutTheEnd the last 0 to 2 dropped.
void ExpectRandomBytesNeverReadPastThePacket(const cCatalogueTestCase& c, uint16_t delay,
                                             const std::function<uint32_t()>& random, bool cutTheEnd);
