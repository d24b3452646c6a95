/* Reads a Cabrillo or ADIF file back with trustedqsl's library (tqsllib), the reader the
 * Logbook of the World's signing program uses, and prints what it made of every contact,
 * one line each, so that a test can compare it. No certificate is needed: only the readers
 * and the configuration's band and mode lists are used.
 *
 *   tqsl_readback cabrillo FILE [CALL-FIELD]   CALL-FIELD: tell tqsl where the worked call is
 *   tqsl_readback adif FILE
 *
 * Output: "CONTEST name" (Cabrillo), "QSO" or "RECORD" lines of tab-separated NAME=value,
 * "END count". A contact tqsl refuses, or one whose date, time, band, frequency or mode
 * tqsl's own checks refuse, ends the run with "ERROR ..." and exit status 1.
 *
 * Debian ships the library without its headers; the few declarations needed follow tqsllib's
 * cabrillo.h, adif.h and tqsllib.h. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

typedef void *tQSL_Cabrillo;
typedef void *tQSL_ADIF;

enum { TQSL_CABRILLO_NO_ERROR = 0, TQSL_CABRILLO_EOF = 1, TQSL_CABRILLO_EOR = 6 };
enum { TQSL_CABRILLO_HF = 0 };
typedef struct {
    char name[64 + 1];
    char value[40 + 1];
} tqsl_cabrilloField;

enum { TQSL_ADIF_RANGE_TYPE_NONE = 0 };
enum { TQSL_ADIF_GET_FIELD_SUCCESS = 0, TQSL_ADIF_GET_FIELD_NO_NAME_MATCH = 1, TQSL_ADIF_GET_FIELD_EOF = 11 };
typedef struct {
    char name[64 + 1];
    char type[1 + 1];
    int rangeType;
    unsigned int max_length;
    long min_value;
    long max_value;
    const char **enumStrings;
    void *userPointer;
} tqsl_adifFieldDefinitions;
typedef struct {
    char name[64 + 1];
    char size[10 + 1];
    char type[1 + 1];
    unsigned char *data;
    unsigned int adifNameIndex;
    void *userPointer;
} tqsl_adifFieldResults;

typedef struct {
    int year, month, day;
} tQSL_Date;
typedef struct {
    int hour, minute, second;
} tQSL_Time;

int tqsl_init(void);
const char *tqsl_getErrorString(void);
int tqsl_beginCabrillo(tQSL_Cabrillo *cabp, const char *filename);
int tqsl_getCabrilloContest(tQSL_Cabrillo cab, char *buf, int bufsiz);
int tqsl_getCabrilloField(tQSL_Cabrillo cab, tqsl_cabrilloField *field, int *err);
int tqsl_getCabrilloLine(tQSL_Cabrillo cab, int *lineno);
int tqsl_endCabrillo(tQSL_Cabrillo *cabp);
int tqsl_setCabrilloMapEntry(const char *contest, int field, int contest_type);
int tqsl_beginADIF(tQSL_ADIF *adifp, const char *filename);
int tqsl_getADIFField(tQSL_ADIF adif, tqsl_adifFieldResults *field, int *status,
                      const tqsl_adifFieldDefinitions *adifFields, const char *const *typesDefined,
                      unsigned char *(*allocator)(size_t));
int tqsl_getADIFLine(tQSL_ADIF adif, int *lineno);
int tqsl_endADIF(tQSL_ADIF *adifp);
const char *tqsl_adifGetError(int status);
int tqsl_initDate(tQSL_Date *date, const char *str);
int tqsl_isDateValid(const tQSL_Date *d);
int tqsl_initTime(tQSL_Time *time, const char *str);
int tqsl_getNumBand(int *number);
int tqsl_getBand(int index, const char **name, const char **spectrum, int *low, int *high);
int tqsl_getADIFMode(const char *adif_item, char *mode, int nmode);

/* One line, whatever line ends the library's message holds. */
static int fail(const char *what, int line, const char *why) {
    printf("ERROR %s line %d: ", what, line);
    for (; *why; ++why) putchar(*why == '\n' || *why == '\r' ? ' ' : *why);
    putchar('\n');
    return 1;
}

/* The date and time checks tqsl applies to a contact it signs. */
static const char *dateOrTimeFault(const char *date, const char *time) {
    tQSL_Date d;
    tQSL_Time t;
    if (date == NULL || tqsl_initDate(&d, date) != 0 || !tqsl_isDateValid(&d)) return "no valid date";
    if (time == NULL || tqsl_initTime(&t, time) != 0) return "no valid time";
    return NULL;
}

static int readCabrillo(const char *file, int callField) {
    tQSL_Cabrillo cab;
    char contest[128];
    if (callField > 0) {
        /* The contest name as tqsl takes it from the CONTEST line, then its call field. */
        if (tqsl_beginCabrillo(&cab, file) != 0) return fail("cabrillo", 0, tqsl_getErrorString());
        if (tqsl_getCabrilloContest(cab, contest, sizeof contest) != 0) return fail("cabrillo", 0, tqsl_getErrorString());
        tqsl_endCabrillo(&cab);
        if (tqsl_setCabrilloMapEntry(contest, callField, TQSL_CABRILLO_HF) != 0)
            return fail("cabrillo", 0, tqsl_getErrorString());
    }
    if (tqsl_beginCabrillo(&cab, file) != 0) return fail("cabrillo", 0, tqsl_getErrorString());
    if (tqsl_getCabrilloContest(cab, contest, sizeof contest) != 0) return fail("cabrillo", 0, tqsl_getErrorString());
    printf("CONTEST %s\n", contest);
    int count = 0;
    char line[1024] = "", date[64] = "", time[64] = "";
    for (;;) {
        tqsl_cabrilloField f;
        int err = 0, lineNo = 0;
        if (tqsl_getCabrilloField(cab, &f, &err) != 0) {
            /* Every call into the library clears its error: the text first. */
            char why[512];
            snprintf(why, sizeof why, "%s", tqsl_getErrorString());
            tqsl_getCabrilloLine(cab, &lineNo);
            return fail("cabrillo", lineNo, why);
        }
        if (err == TQSL_CABRILLO_EOF) break;
        if (!strcmp(f.name, "QSO_DATE")) snprintf(date, sizeof date, "%s", f.value);
        if (!strcmp(f.name, "TIME_ON")) snprintf(time, sizeof time, "%s", f.value);
        snprintf(line + strlen(line), sizeof line - strlen(line), "\t%s=%s", f.name, f.value);
        if (err == TQSL_CABRILLO_EOR) {
            const char *fault = dateOrTimeFault(date, time);
            tqsl_getCabrilloLine(cab, &lineNo);
            if (fault) return fail("cabrillo", lineNo, fault);
            printf("QSO%s\n", line);
            line[0] = date[0] = time[0] = '\0';
            ++count;
        }
    }
    tqsl_endCabrillo(&cab);
    printf("END %d\n", count);
    return 0;
}

static unsigned char *allocate(size_t n) { return malloc(n); }

/* The band and mode lists of tqsl's configuration decide: an unknown band or mode, or a
 * frequency outside its band, is no contact tqsl could sign. */
static const char *recordFault(const char *band, const char *freq, const char *mode, const char *date,
                               const char *time) {
    int n = 0, i;
    const char *known = NULL, *spectrum = NULL;
    int low = 0, high = 0;
    if (band == NULL) return "no band";
    if (tqsl_getNumBand(&n) != 0) return tqsl_getErrorString();
    for (i = 0; i < n && known == NULL; ++i) {
        const char *name;
        if (tqsl_getBand(i, &name, &spectrum, &low, &high) == 0 && !strcasecmp(name, band)) known = name;
    }
    if (known == NULL) return "a band tqsl does not know";
    if (freq != NULL) {
        double f = atof(freq) * (strcmp(spectrum, "HF") == 0 ? 1000.0 : 1.0);
        if (f < low || f > high) return "a frequency outside its band";
    }
    char tqslMode[64] = "";
    if (mode == NULL || tqsl_getADIFMode(mode, tqslMode, sizeof tqslMode) != 0 || tqslMode[0] == '\0')
        return "a mode tqsl does not know";
    return dateOrTimeFault(date, time);
}

static int readAdif(const char *file) {
    static const char *names[] = {"ADIF_VER", "PROGRAMID", "PROGRAMVERSION", "CREATED_TIMESTAMP", "EOH", "EOR",
                                  "CALL", "QSO_DATE", "TIME_ON", "BAND", "MODE", "FREQ", "RST_SENT", "RST_RCVD",
                                  "STX_STRING", "SRX_STRING", "SRX", "STATE", "CONTEST_ID", "STATION_CALLSIGN",
                                  "OPERATOR", "MY_STATE", "STX"};
    enum { fieldCount = sizeof names / sizeof names[0] };
    enum { dateAt = 7, timeAt, bandAt, modeAt, freqAt }; /* where names[] lists them */
    tqsl_adifFieldDefinitions defs[fieldCount + 1];
    memset(defs, 0, sizeof defs);
    for (int i = 0; i < fieldCount; ++i) {
        snprintf(defs[i].name, sizeof defs[i].name, "%s", names[i]);
        defs[i].rangeType = TQSL_ADIF_RANGE_TYPE_NONE;
        defs[i].max_length = 64;
    }
    static const char *const types[] = {"S", "N", "D", "T", "E", "I", ""};
    tQSL_ADIF adif;
    if (tqsl_beginADIF(&adif, file) != 0) return fail("adif", 0, tqsl_getErrorString());
    int count = 0;
    char line[2048] = "";
    char values[fieldCount][65];
    memset(values, 0, sizeof values);
    for (;;) {
        tqsl_adifFieldResults f;
        int status = 0, lineNo = 0;
        if (tqsl_getADIFField(adif, &f, &status, defs, types, allocate) != 0) return fail("adif", 0, tqsl_getErrorString());
        tqsl_getADIFLine(adif, &lineNo);
        if (status == TQSL_ADIF_GET_FIELD_EOF) break;
        if (status != TQSL_ADIF_GET_FIELD_SUCCESS) {
            char why[256];
            snprintf(why, sizeof why, "%s (%s)", tqsl_adifGetError(status), f.name);
            free(f.data);
            return fail("adif", lineNo, why);
        }
        const char *name = names[f.adifNameIndex];
        const char *data = f.data ? (const char *)f.data : "";
        if (!strcmp(name, "EOH") || !strcmp(name, "EOR")) {
            if (!strcmp(name, "EOR")) {
                const char *fault = recordFault(values[bandAt][0] ? values[bandAt] : NULL,
                                                values[freqAt][0] ? values[freqAt] : NULL,
                                                values[modeAt][0] ? values[modeAt] : NULL, values[dateAt], values[timeAt]);
                if (fault) {
                    free(f.data);
                    return fail("adif", lineNo, fault);
                }
                ++count;
            }
            printf("%s%s\n", strcmp(name, "EOH") ? "RECORD" : "HEADER", line);
            line[0] = '\0';
            memset(values, 0, sizeof values);
        } else {
            snprintf(values[f.adifNameIndex], sizeof values[0], "%s", data);
            snprintf(line + strlen(line), sizeof line - strlen(line), "\t%s=%s", name, data);
        }
        free(f.data);
    }
    tqsl_endADIF(&adif);
    printf("END %d\n", count);
    return 0;
}

int main(int argc, char **argv) {
    if (argc < 3 || (strcmp(argv[1], "cabrillo") && strcmp(argv[1], "adif"))) {
        fprintf(stderr, "usage: %s cabrillo FILE [CALL-FIELD] | adif FILE\n", argv[0]);
        return 2;
    }
    if (tqsl_init() != 0) return fail("init", 0, tqsl_getErrorString());
    if (!strcmp(argv[1], "adif")) return readAdif(argv[2]);
    return readCabrillo(argv[2], argc > 3 ? atoi(argv[3]) : 0);
}
