/*
 * Exercises the PDF object model: a structure that creates, registers and frees objects, and the
 * names, numbers, arrays, dictionaries, streams and references it hands out. Objects refer to each
 * other by pointer, so much of the checking is about lifetime: which removals are refused, what
 * stays registered after its container lets go, and what Clear releases. References are resolved
 * through a callback on the structure. Content is compared mostly through the text that Output
 * produces, which shows order, nesting and formatting at once.
 */
#include "pdf/core/structure.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "pdf/core/flate.h"
#include "pdf/core/pdf_rectangle.h"
#include "platform/runtime/stream.h"

using namespace pdf;

namespace {

std::string TextOf(const TPDFObject* Obj) {
  std::string text;
  Obj->Output(text);
  return text;
}

// A structure whose references resolve into a table of its own objects.
struct Resolving {
  TPDFStructure S;
  // The key is object number, then generation.
  std::map<std::pair<int32_t, int32_t>, TPDFObject*> Table;
  // Lets a test check which object asked for the last lookup.
  void* LastSender = nullptr;
  Resolving() {
    // The callback captures this, so a Resolving must stay where it was built; a copied callback
    // would go on using the first one's table. An unknown number yields null and not an error.
    S.OnIndObjLookup = [this](void* Sender, int32_t ObjNum, int32_t GenNum, TPDFObject*& Obj) {
      LastSender = Sender;
      auto it = Table.find({ObjNum, GenNum});
      Obj = it == Table.end() ? nullptr : it->second;
    };
  }
};

TEST(Structure, RegistrationOrderAndFreeSlotReuse) {
  TPDFStructure s;
  EXPECT_EQ(s.Reserved(), 0);
  TPDFObject* a = s.NewNumeric(1);
  TPDFObject* b = s.NewNumeric(2);
  TPDFObject* c = s.NewNumeric(3);
  ASSERT_EQ(s.ObjectCount(), 3);
  const int32_t reserved = s.Reserved();
  EXPECT_GE(reserved, 100);

  // Removal frees a slot, which is why Reserved grows by one. GetObject counts live objects in
  // registration order, so the gap is skipped and c moves from index 2 to 1.
  s.RemoveObject(b);
  EXPECT_EQ(s.ObjectCount(), 2);
  EXPECT_EQ(s.Reserved(), reserved + 1);
  EXPECT_EQ(s.GetObject(0), a);
  EXPECT_EQ(s.GetObject(1), c);

  // The new object takes up reserved room, yet it comes last in the order, after c.
  TPDFObject* d = s.NewNull();
  EXPECT_EQ(s.Reserved(), reserved);
  EXPECT_EQ(s.GetObject(2), d);
  EXPECT_EQ(s.GetObject(3), nullptr);
  EXPECT_EQ(s.GetObject(-1), nullptr);

  // Churn never grows the table: freed slots are reused.
  for (int i = 0; i < 100000; ++i) {
    // Each pass makes two objects and removes two, so the count stays 3, and a at index 0 is never
    // picked.
    s.RemoveObject(s.NewNumeric(i));
    s.RemoveObject(s.GetObject(1));
    s.NewNumeric(i);
  }
  EXPECT_EQ(s.ObjectCount(), 3);
  EXPECT_LE(s.ObjectCount() + s.Reserved(), 2000);
  EXPECT_EQ(s.GetObject(0), a);
}

TEST(Structure, BulkRemovalInRegistrationOrder) {
  TPDFStructure s;
  std::vector<TPDFObject*> objects;
  // The size is deliberate: removing from the front by shifting the rest down would cost about 20
  // billion moves here.
  for (int i = 0; i < 200000; ++i) objects.push_back(s.NewNumeric(i));
  for (TPDFObject* obj : objects) s.RemoveObject(obj);
  EXPECT_EQ(s.ObjectCount(), 0);
  EXPECT_EQ(s.GetObject(0), nullptr);
}

// RemoveObject frees an object just when it is registered in this structure, not common, and held
// by nothing. Each refused call below breaks one of these conditions, and a null argument is
// ignored.
TEST(Structure, RemovalRule) {
  TPDFStructure s;
  TPDFStructure other;
  TPDFNumeric* held = s.NewNumeric(1);
  TPDFArray* array = s.NewArray({held});
  TPDFName* common = s.NewCommonName("Whatever");
  // It lives on the stack with s as its owner but was not created through s; freeing it would
  // corrupt memory.
  TPDFNumeric foreign(&s);
  const int32_t count = s.ObjectCount();

  s.RemoveObject(held);
  s.RemoveObject(common);
  s.RemoveObject(&foreign);
  s.RemoveObject(other.NewNull());
  s.RemoveObject(nullptr);
  EXPECT_EQ(s.ObjectCount(), count);

  // Once the array is gone nothing holds the number any more.
  s.RemoveObject(array);
  // Just the array goes. Its item stays registered and needs its own removal.
  EXPECT_EQ(s.ObjectCount(), count - 1);
  s.RemoveObject(held);
  EXPECT_EQ(s.ObjectCount(), count - 2);
}

TEST(Structure, ChildrenOfRegisteredContainersStayUntilClear) {
  TPDFStructure s;
  TPDFDictionary* dict = s.NewDictionary();
  TPDFDictionary* value = s.NewDictionary();
  value->Add("Inner", s.NewNumeric(5));
  dict->Add("Resources", value);
  const int32_t count = s.ObjectCount();

  // Purging a key drops the entry but does not free the value, so the pointer stays usable. The
  // value goes on taking memory until it is removed or the structure is cleared.
  dict->PurgeKey("Resources");
  EXPECT_EQ(dict->Count(), 0);
  EXPECT_EQ(s.ObjectCount(), count);
  EXPECT_EQ(value->IntValue("Inner", 0), 5);

  TPDFArray* array = s.NewIntArray({1, 2, 3});
  const int32_t withArray = s.ObjectCount();
  array->Delete(0);
  array->Replace(0, s.NewNull());
  array->Clear();
  // The one extra object is the null made for Replace; the three numbers taken out of the array
  // are still registered.
  EXPECT_EQ(s.ObjectCount(), withArray + 1);

  s.Clear();
  EXPECT_EQ(s.ObjectCount(), 0);
  // Clear gives up the table itself too, not just the objects in it.
  EXPECT_EQ(s.Reserved(), 0);
}

// Clear also resets the output settings, so a caller who reuses a structure must set them again
// afterwards.
TEST(Structure, ClearRestoresDefaults) {
  TPDFStructure s;
  s.OldFormat = false;
  s.PDFPrecNum = 8;
  s.PDFPrecision = "0.00000000";
  s.NewNull();
  s.Clear();
  EXPECT_TRUE(s.OldFormat);
  EXPECT_EQ(s.PDFPrecNum, 4);
  EXPECT_EQ(s.PDFPrecision, "0.0000");
}

TEST(Structure, CommonNamesAreShared) {
  TPDFStructure s;
  // Decoding the name first creates the shared object for /Type; both dictionaries then use that
  // same pointer as their key.
  TPDFObject* parsed = s.Decode("/Type");
  TPDFDictionary* d1 = s.NewDictionary();
  TPDFDictionary* d2 = s.NewDictionary();
  d1->Add("Type", s.NewName("Page"));
  d2->Add("Type", s.NewName("Pages"));
  EXPECT_EQ(d1->GetEntry(0).Key, parsed);
  EXPECT_EQ(d2->GetEntry(0).Key, parsed);
  EXPECT_TRUE(d1->GetEntry(0).Key->Common());

  // Renaming changes the shared name object, so d2 shows /Kind as well although only d1 was asked.
  d1->RenameKey("Type", "Kind");
  EXPECT_EQ(TextOf(d2), "<<\n/Kind /Pages\n>>\n");
  // A later key of the old name is a fresh object.
  d1->Add("Type", s.NewName("X"));
  EXPECT_NE(d1->GetEntry(1).Key, parsed);
  EXPECT_EQ(d1->GetEntry(1).Key->Name(), "Type");

  // Names outside the list are new every time, yet never freed.
  TPDFName* own1 = s.NewCommonName("Own");
  TPDFName* own2 = s.NewCommonName("Own");
  EXPECT_NE(own1, own2);
  EXPECT_TRUE(own2->Common());
  // NewName gives a separate object that is not common, even for a name on the shared list. This
  // is why the values above can differ freely.
  EXPECT_FALSE(s.NewName("Type")->Common());
}

TEST(Dictionary, AddReplacesInPlaceAndIgnoresItself) {
  TPDFStructure s;
  TPDFDictionary* d = s.NewDictionary();
  d->Add("A", s.NewNumeric(1));
  d->Add("B", s.NewNumeric(2));
  // The second "A" keeps its place at index 0 and takes the new value. Adding the dictionary to
  // itself is ignored, so the count stays 2.
  d->Add("A", s.NewNumeric(3));
  d->Add("C", d);
  EXPECT_EQ(d->Count(), 2);
  EXPECT_EQ(d->FindIndexByKeyName("A"), 0);
  EXPECT_EQ(d->IntValue("A", 0), 3);
  // An index outside the entries gives an entry with null key and value.
  EXPECT_EQ(d->GetEntry(2).Key, nullptr);
  EXPECT_EQ(d->GetEntry(-1).Value, nullptr);
  d->DeleteEntryByKeyName("A");
  EXPECT_EQ(d->FindIndexByKeyName("B"), 0);
  d->RemoveKeys();
  EXPECT_EQ(d->Count(), 0);
}

TEST(Dictionary, ValuesThroughReferences) {
  Resolving r;
  TPDFDictionary* d = r.S.NewDictionary();
  r.Table[{5, 0}] = r.S.NewNumeric(2.5);
  r.Table[{6, 0}] = r.S.NewNumeric(3.5);
  // A reference that resolves to another reference, used below to show how far lookup goes.
  r.Table[{7, 0}] = r.S.NewIndirectRef(5, 0);
  d->Add("Even", r.S.NewIndirectRef(5, 0));
  d->Add("Odd", r.S.NewIndirectRef(6, 0));
  d->Add("Chain", r.S.NewIndirectRef(7, 0));
  d->Add("Missing", r.S.NewIndirectRef(9, 0));
  d->Add("Type", r.S.NewName("Font"));
  d->Add("Str", r.S.NewString("abc", TPDFStringMode::smHex));
  d->Add("Box", r.S.NewIntArray({0, 0, 612, 792}));

  // The reference is followed first and the number then rounded half to even: 2.5 gives 2, 3.5
  // gives 4. A value that is not a number, like the name under Type, gives the default.
  EXPECT_EQ(d->IntValue("Even", -1), 2);
  EXPECT_EQ(d->IntValue("Odd", -1), 4);
  EXPECT_EQ(d->IntValue("Type", -1), -1);
  EXPECT_EQ(d->IntValue("Absent", -7), -7);
  // One step only: a reference found there is returned as it is.
  EXPECT_EQ(d->FindValueByKeyName("Chain", true)->SpyType(), 'I');
  EXPECT_EQ(d->FindValueByKeyName("Missing", true), nullptr);
  EXPECT_EQ(d->FindValueByKeyName("Missing", false)->SpyType(), 'I');
  // The callback was last run for the missing reference and received that reference object as its
  // sender.
  EXPECT_EQ(r.LastSender, d->FindValueByKeyName("Missing", false));
  EXPECT_EQ(d->DictType(), "Font");
  EXPECT_EQ(d->StringValue("Type"), "Font");
  EXPECT_EQ(d->StringValue("Str"), "abc");
  // An array is returned as its output text, while a reference to a number gives an empty string.
  EXPECT_EQ(d->StringValue("Box"), "[ 0 0 612 792 ]");
  EXPECT_EQ(d->StringValue("Even"), "");

  TPDFStructure plain;
  // Without a lookup callback a reference resolves to null.
  EXPECT_EQ(plain.NewIndirectRef(1, 0)->Obj(), nullptr);
}

TEST(Numeric, AsIntegerRoundsHalfToEvenAndSaturates) {
  TPDFStructure s;
  // Values beyond int32_t stop at its limits. The lowest one is written as a difference because
  // 2147483648 does not fit an int.
  const std::pair<double, int32_t> cases[] = {
      {2.5, 2}, {3.5, 4}, {-2.5, -2}, {1.4999, 1}, {1e300, 2147483647}, {-1e300, -2147483647 - 1}};
  for (const auto& [value, expected] : cases) EXPECT_EQ(s.NewNumeric(value)->AsInteger(), expected) << value;
}

TEST(Dictionary, AssignAndAddDictShareOrCopy) {
  TPDFStructure s;
  TPDFDictionary* source = s.NewDictionary();
  source->Add("A", s.NewNumeric(1));
  source->Add("B", s.NewNumeric(2));
  TPDFDictionary* target = s.NewDictionary();
  target->Add("B", s.NewNumeric(9));
  target->Add("C", s.NewNumeric(3));

  TPDFDictionary* merged = s.NewDictionary();
  merged->Assign(target);
  // AddDict only fills in missing keys: B keeps 9 and A is appended. Within one structure the
  // value is shared by pointer, not copied.
  merged->AddDict(source);
  EXPECT_EQ(TextOf(merged), "<<\n/B 9\n/C 3\n/A 1\n>>\n");
  EXPECT_EQ(merged->GetEntry(2).Value, source->GetEntry(0).Value);

  // Assign replaces the whole content, so C disappears.
  target->Assign(source);
  EXPECT_EQ(target->Count(), 2);
  EXPECT_EQ(target->GetEntry(1).Value, source->GetEntry(1).Value);

  TPDFStructure other;
  other.OldFormat = false;
  TPDFDictionary* copy = other.NewDictionary();
  // Between structures the keys are made anew and belong to the target.
  copy->Assign(source);
  EXPECT_EQ(TextOf(copy), "<<\n/A 1\n/B 2\n>>\n");
  EXPECT_EQ(copy->GetEntry(0).Key->Owner(), &other);
}

TEST(Array, EditingOperations) {
  TPDFStructure s;
  TPDFArray* a = s.NewIntArray({10, 20, 30, 40});
  // Count plus Reserved is the room allocated. Deleting returns a slot to the reserve and the next
  // Add uses it, so the sum does not change.
  const int32_t slots = a->Count() + a->Reserved();
  a->Delete(1);
  EXPECT_EQ(a->Reserved() + a->Count(), slots);
  a->Add(s.NewNumeric(50));
  EXPECT_EQ(a->Count(), 4);
  EXPECT_EQ(a->Count() + a->Reserved(), slots);
  EXPECT_EQ(TextOf(a), "[ 10 30 40 50 ]");

  a->Insert(0, s.NewNumeric(5));
  // The array has five items by now, so 5 is the end and appends; 9 lies beyond it and is ignored.
  a->Insert(5, s.NewNumeric(60));
  a->Insert(9, s.NewNumeric(99));
  EXPECT_EQ(TextOf(a), "[ 5 10 30 40 50 60 ]");
  // The target is the index the item has after the move: 5 goes from first to last, then 60 goes
  // from index 4 to 1. The later Move(0, 6) is out of range and changes nothing.
  a->Move(0, 5);
  EXPECT_EQ(TextOf(a), "[ 10 30 40 50 60 5 ]");
  a->Move(4, 1);
  EXPECT_EQ(TextOf(a), "[ 10 60 30 40 50 5 ]");
  a->Move(0, 6);

  // The probe has the value 40 but is not the object in the array, so finding it at 3 shows that
  // matching goes by content.
  TPDFNumeric* probe = s.NewNumeric(40);
  EXPECT_EQ(a->ItemIndexMatch(probe), 3);
  EXPECT_TRUE(a->HasMatchingChild("50"));
  EXPECT_FALSE(a->HasMatchingChild("70"));
  // With false the object itself must be in the array, so nothing is deleted; with true an item of
  // equal content is enough.
  a->DeleteObj(probe, false);
  EXPECT_EQ(a->Count(), 6);
  a->DeleteObj(probe, true);
  EXPECT_EQ(TextOf(a), "[ 10 60 30 50 5 ]");
  a->ReplaceNoKill(0, s.NewName("X"));
  EXPECT_FALSE(a->AllItemsNumeric());
  EXPECT_EQ(a->GetItem(5), nullptr);
  a->Clear();
  EXPECT_EQ(a->Count(), 0);
  EXPECT_EQ(a->Reserved(), 0);
  // An array without items counts as all numeric, so callers must check Count separately.
  EXPECT_TRUE(a->AllItemsNumeric());
  a->ReserveItems(8);
  EXPECT_GE(a->Reserved(), 8);
}

TEST(Stream, LengthFollowsTheContent) {
  TPDFStructure s;
  TPDFStream* plain = s.NewStream("hello", false);
  EXPECT_EQ(plain->Dictionary()->IntValue("Length", -1), 5);

  // Length starts out as a reference. Setting content overwrites it in place at index 1 with a
  // direct number, while the Filter entry stays.
  TPDFDictionary* dict = dynamic_cast<TPDFDictionary*>(s.Decode("<< /Filter /Crypt /Length 5 0 R >>"));
  ASSERT_NE(dict, nullptr);
  TPDFStream* stream = s.NewStreamWithDict("raw", dict);
  EXPECT_EQ(stream->Stream(), "raw");
  stream->SetStream("longer");
  EXPECT_EQ(stream->Dictionary()->FindIndexByKeyName("Length"), 1);
  EXPECT_EQ(stream->Dictionary()->IntValue("Length", -1), 6);
  // Unlike SetStream, SetTo without compression also removes Filter, since the new bytes are not
  // encoded.
  stream->SetTo("x", false);
  EXPECT_EQ(stream->Dictionary()->FindIndexByKeyName("Filter"), -1);
  EXPECT_EQ(stream->Dictionary()->IntValue("Length", -1), 1);

  platform::TMemoryStream source;
  source.LoadFromString("from a stream");
  stream->ReadFromStream(source, false);
  EXPECT_EQ(stream->Stream(), "from a stream");
  EXPECT_EQ(stream->Dictionary()->IntValue("Length", -1), 13);
  platform::TMemoryStream empty;
  stream->Dictionary()->Add("Filter", s.NewName("ASCIIHexDecode"));
  // Reading an empty source sets Length to 0 but leaves Filter as it was.
  stream->ReadFromStream(empty, false);
  EXPECT_EQ(stream->Dictionary()->IntValue("Length", -1), 0);
  EXPECT_EQ(stream->Dictionary()->StringValue("Filter"), "ASCIIHexDecode");
}

TEST(Stream, CompressedContent) {
  TPDFStructure s;
  const std::string text(1000, 'a');
  TPDFStream* stream = s.NewStream(text, true);
  TPDFDictionary* dict = stream->Dictionary();
  EXPECT_EQ(dict->StringValue("Filter"), "FlateDecode");
  // Length counts the compressed bytes, not the 1000 characters put in.
  EXPECT_EQ(dict->IntValue("Length", -1), static_cast<int32_t>(stream->Stream().size()));
  EXPECT_EQ(FlateDecodeString(stream->Stream()), text);

  platform::TMemoryStream source;
  source.LoadFromString("deflated on reading");
  stream->ReadFromStream(source, true);
  EXPECT_EQ(FlateDecodeString(stream->Stream()), "deflated on reading");
  // Still Filter and Length: compressing again must not add a second Filter.
  EXPECT_EQ(dict->Count(), 2);
  stream->SetTo("plain", false);
  EXPECT_EQ(dict->FindIndexByKeyName("Filter"), -1);
}

TEST(Stream, TextContent) {
  TPDFStructure s;
  TPDFStream* stream = s.NewTextStream(u"caf\u00e9", false);
  // The accented letter fits in one byte, E9. Omega does not, so the text string below switches to
  // big-endian UTF-16 behind an FE FF mark.
  EXPECT_EQ(stream->Stream(), "caf\xE9");
  TPDFString* text = s.NewTextString(u"\u03a9");
  EXPECT_EQ(text->AsString(), "\xFE\xFF\x03\xA9");
  EXPECT_EQ(text->AsTextString(), u"\u03a9");
  EXPECT_EQ(text->StringMode, TPDFStringMode::smLiteral);
}

TEST(Stream, DictionaryLifetime) {
  TPDFStructure s;
  TPDFStream* stream = s.NewStream("abc", false);
  TPDFDictionary* first = stream->Dictionary();
  const int32_t count = s.ObjectCount();

  // Setting the same dictionary again must not free it under the stream.
  stream->SetDict(first);
  EXPECT_EQ(s.ObjectCount(), count);
  EXPECT_EQ(TextOf(stream), "<<\n/Length 3\n>>\nstream\nabc\nendstream");
  // Nor may the dictionary go while the stream holds it.
  s.RemoveObject(first);
  EXPECT_EQ(s.ObjectCount(), count);

  // Making the second dictionary adds one object and SetDict frees the one it replaces, so the
  // count is unchanged and first must not be used from here on.
  TPDFDictionary* second = s.NewDictionary();
  stream->SetDict(second);
  EXPECT_EQ(s.ObjectCount(), count);
  EXPECT_EQ(stream->Dictionary(), second);
  // Null is ignored, so a stream that has a dictionary does not lose it this way.
  stream->SetDict(nullptr);
  EXPECT_EQ(stream->Dictionary(), second);

  // Purge frees the stream and then its dictionary.
  stream->Purge();
  EXPECT_EQ(s.ObjectCount(), count - 2);
}

TEST(Structure, ShiftIndRef) {
  TPDFStructure s;
  TPDFIndRef* top = s.NewIndirectRef(3, 2);
  TPDFDictionary* d = dynamic_cast<TPDFDictionary*>(s.Decode("<< /Kids [4 0 R 5 1 R] /P 6 0 R >>"));
  ASSERT_NE(d, nullptr);
  // The shift reaches references nested in arrays and leaves generations alone: 5 1 becomes 15 1.
  d->ShiftIndRef(10);
  EXPECT_EQ(TextOf(d), "<<\n/Kids [ 14 0 R 15 1 R ]\n/P 16 0 R\n>>\n");
  // On the structure the shift covers its registered references, top included, and true also sets
  // generations to 0.
  s.ShiftIndRef(1, true);
  EXPECT_EQ(TextOf(d), "<<\n/Kids [ 15 0 R 16 0 R ]\n/P 17 0 R\n>>\n");
  EXPECT_EQ(TextOf(top), "4 0 R");

  TPDFArray* loop = s.NewArray();
  // An array that contains itself checks that the walk ends and that top is shifted once, from 4
  // to 5.
  loop->Add(loop);
  loop->Add(top);
  loop->ShiftIndRef(1);
  EXPECT_EQ(top->ObjNum, 5);

  TPDFIndRef copy(&s);
  copy.CopyRef(top);
  // Copying from null leaves the number already copied.
  copy.CopyRef(nullptr);
  EXPECT_EQ(copy.ObjNum, 5);
  copy.Own(8, 1);
  EXPECT_TRUE(copy.IsIndirect());
  EXPECT_EQ(copy.IndObjNum(), 8);
}

TEST(Rectangle, NormalisedView) {
  TPDFStructure s;
  // The corners are given in reverse order. The view reports the smaller coordinate as left or
  // bottom, without rewriting the array.
  TPDFArray* box = s.NewIntArray({612, 792, 0, 0});
  TPDFRectangle r(box);
  ASSERT_TRUE(r.IsRectangle());
  EXPECT_EQ(r.Left(), 0);
  EXPECT_EQ(r.Bottom(), 0);
  EXPECT_EQ(r.Right(), 612);
  EXPECT_EQ(r.Top(), 792);
  EXPECT_EQ(r.GetDimension(TPDFDimension::pdWidth), 612);
  EXPECT_EQ(r.GetDimension(TPDFDimension::pdHeight), 792);
  EXPECT_EQ(TextOf(box), "[ 612 792 0 0 ]");
  // The write goes to the slot holding the smaller x, which is index 2 here and not the usual 0.
  r.SetLeft(10);
  EXPECT_EQ(TextOf(box), "[ 612 792 10 0 ]");

  // Three items, a non-numeric item or a null array make no rectangle, and the width then reads as
  // 0.
  TPDFRectangle shortBox(s.NewIntArray({0, 0, 612}));
  EXPECT_FALSE(shortBox.IsRectangle());
  EXPECT_EQ(shortBox.Width(), 0);
  TPDFRectangle named(s.NewArray({s.NewNumeric(0), s.NewNumeric(0), s.NewName("W"), s.NewNumeric(1)}));
  EXPECT_FALSE(named.IsRectangle());
  EXPECT_FALSE(TPDFRectangle(nullptr).IsRectangle());
}

TEST(Structure, NewArraysRegisterTheirItemsFirst) {
  TPDFStructure s;
  TPDFArray* a = s.NewDoubleArray({0.5, 1.5});
  EXPECT_EQ(s.ObjectCount(), 3);
  // The two numbers come first, so the array itself is at index 2.
  EXPECT_EQ(s.GetObject(2), a);
  EXPECT_EQ(TextOf(a), "[ 0.5 1.5 ]");
}

}  // namespace
