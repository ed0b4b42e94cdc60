// Fields the analysis cannot mean, refused by name before anything changes: a damping ratio of
// 5 (meant as 5 %) by both commands and both methods.
#include "fake_form.h"

namespace vannoque::testing {
namespace {

// A fixture of its own over FormTest, adding nothing; it only names the tests below.
class FieldChecks : public FormTest {};

TEST_F(FieldChecks, ADampingRatioOfFiveIsRefusedAndChangesNothing) {
    std::vector<double> record(201);
    for (int i = 0; i <= 200; ++i) record[i] = 700 * std::sin(i * 0.15);
    setRecord(record);
    type("Edit5", "200");
    type("Edit2", "0.1");
    type("Edit6", "1");
    type("Edit12", "0.1");
    // Both methods are checked; a valid ratio of 0.05 first gives both commands a computed result,
    // so that a refused run has readouts and pictures it could overwrite.
    for (int method : {0, 1}) {
        SCOPED_TRACE(method);
        selectMethod(method);
        type("Edit4", "0.05");
        ASSERT_EQ(run(time_history_command), "");
        ASSERT_EQ(run(spectrum_command), "");
        // The rule is at least 0 and below 1: 1 itself is refused as well as 5 and a negative
        // ratio.
        for (const char* damping : {"5", "1", "-0.05"}) {
            SCOPED_TRACE(damping);
            type("Edit4", damping);
            // Workspace, readout fields and pictures are captured before the refused runs and
            // compared after both commands.
            const Workspace before = ws;
            QStringList readouts;
            for (const char* f :
                 {"Edit7", "Edit8", "Edit9", "Edit10", "Edit11", "Edit13", "Edit14"})
                readouts << text(f);
            std::vector<QImage> pictures;
            for (const char* i : {"Image1", "Image2", "Image3", "Image4", "Image5"})
                pictures.push_back(picture(i));
            // The message quotes the field's label and the damping text exactly as typed, through
            // %1.
            const QString message = QString(
                                        "阻尼比 is %1; it must be at least 0 and less than 1 "
                                        "(0.05 for 5 %)")
                                        .arg(damping);
            EXPECT_EQ(run(time_history_command), message);
            EXPECT_EQ(run(spectrum_command), message);
            expect_same_workspace(ws, before);
            QStringList after;
            for (const char* f :
                 {"Edit7", "Edit8", "Edit9", "Edit10", "Edit11", "Edit13", "Edit14"})
                after << text(f);
            EXPECT_EQ(after, readouts);
            int k = 0;
            for (const char* i : {"Image1", "Image2", "Image3", "Image4", "Image5"})
                EXPECT_EQ(picture(i), pictures[k++]) << i;
        }
    }
    // Under a comma locale the hint is written with the comma.
    form->separator = ",";
    // The other fields are retyped with commas so that they still read under the comma separator.
    type("Edit4", "5");
    type("Edit15", "9,86");
    type("Edit3", "0,02");
    EXPECT_EQ(run(time_history_command),
              "阻尼比 is 5; it must be at least 0 and less than 1 (0,05 for 5 %)");
}

}  // namespace
}  // namespace vannoque::testing
