#!/usr/bin/env python3
"""Response spectra of a set of records on a Dask cluster: one task per record, each writing the
CSV file that `vannoque-spectra -o DIR` writes for it (same name, header, rows and digits).

    python3 examples/dask_spectra.py -o out/ 'records/*.AT2'                # this machine
    python3 examples/dask_spectra.py --scheduler tcp://host:8786 -o /shared/out /shared/rec/*.AT2

Without --scheduler a LocalCluster of worker processes runs on this machine and is stopped at the
end. With one, every worker must be able to import vannoque and to read the records and write the
output folder under the same paths (a shared file system). Each file is written beside its target
and renamed into place when complete, so a stopped run leaves no partial file and --skip-existing
resumes it. Exit status: 0 when every record succeeded, 1 when any failed, 2 for a usage error.
"""
import argparse
import glob
import os
import sys

CSV_HEADER = "record,damping,period_s,SD_mm,SV_mm_s,SA_g,PSV_mm_s,PSA_g\n"
QUANTITIES = ("SD_mm", "SV_mm_s", "SA_g", "PSV_mm_s", "PSA_g")


def csv_name(record):
    """The record's name as the batch program writes it: quoted when it holds a comma, a quote or
    a line break, a quote doubled."""
    if any(c in record for c in ',"\r\n'):
        return '"' + record.replace('"', '""') + '"'
    return record


def csv_text(record, spectrum):
    """The batch program's file: one row per damping ratio and period, "%.6e", an empty field for
    a quantity the method does not give."""
    name = csv_name(record)
    columns = [spectrum.get(q) for q in QUANTITIES]
    lines = [CSV_HEADER]
    for d, xi in enumerate(spectrum["damping"]):
        for p, period in enumerate(spectrum["period_s"]):
            fields = [name, "%.6e" % xi, "%.6e" % period]
            fields += ["" if c is None else "%.6e" % c[d, p] for c in columns]
            lines.append(",".join(fields) + "\n")
    return "".join(lines)


def write_atomically(path, text):
    """Writes beside path and renames into place: path is complete or as it was."""
    folder, name = os.path.split(path)
    temporary = os.path.join(folder or ".", ".%s.%d.%s.tmp" % (name, os.getpid(), os.urandom(4).hex()))
    try:
        fd = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o666)
        with os.fdopen(fd, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
            f.flush()
            os.fsync(f.fileno())
        os.replace(temporary, path)
    except BaseException:
        if os.path.exists(temporary):
            os.remove(temporary)
        raise


def output_path(out_dir, path):
    return os.path.join(out_dir, os.path.basename(path) + ".csv")


def spectrum_task(path, out_dir, periods, dampings, method, record_options, threads):
    """One record: read, sweep, write. Returns None, or the failure's line for standard error."""
    import vannoque  # on the worker

    try:
        record = vannoque.read_record(path, **record_options)
    except ValueError as e:  # the readers' messages name the file and line
        return str(e)
    try:
        # The Record brings its dt, its units (mm/s²) and the gravity it was read with.
        spectrum = vannoque.response_spectrum(record, periods=periods, damping=dampings,
                                              method=method, threads=threads)
        write_atomically(output_path(out_dir, path), csv_text(os.path.basename(path), spectrum))
    except (ValueError, OSError) as e:
        return "%s: %s" % (path, e)
    return None


def record_files(patterns):
    """Files as given, globs expanded (sorted), each once, in the order given."""
    files = []
    for pattern in patterns:
        matches = sorted(glob.glob(pattern)) if glob.has_magic(pattern) else [pattern]
        if not matches:
            raise ValueError("'%s' matches no file" % pattern)
        files += [m for m in matches if m not in files]
    return files


def parse_args(argv):
    p = argparse.ArgumentParser(
        description="Response spectra of many records on a Dask cluster, one task per record; "
                    "the files of vannoque-spectra -o DIR.")
    p.add_argument("records", nargs="+", help="record files or globs ('records/*.AT2')")
    p.add_argument("-o", "--output", required=True, metavar="DIR",
                   help="folder of the CSV files, DIR/<record file name>.csv")
    p.add_argument("--scheduler", metavar="ADDRESS",
                   help="a running scheduler, tcp://host:8786 (default: a LocalCluster here)")
    p.add_argument("--workers", type=int, metavar="N",
                   help="worker processes of the LocalCluster (default: one per core)")
    p.add_argument("--threads", type=int, default=1, metavar="N",
                   help="engine threads per task (default 1: the workers share the cores)")
    p.add_argument("--periods", default="0.05:6:0.05",
                   help="a:b:step, log:a:b:n or a list 0,0.01,0.1 (default 0.05:6:0.05)")
    p.add_argument("--damping", default="0.05", help="0.05 (default) or a list 0.02,0.05,0.1")
    p.add_argument("--method", default="exact", choices=("exact", "duhamel"))
    p.add_argument("--format", default="auto", choices=("auto", "plain", "at2", "columns"))
    p.add_argument("--units", choices=("g", "m/s2", "cm/s2", "mm/s2"),
                   help="where the file does not say (default mm/s2)")
    p.add_argument("--dt", type=float, metavar="SECONDS", help="where the file does not say")
    p.add_argument("--gravity", type=float, default=9806.65, metavar="MM_S2",
                   help="mm/s² per g, for records in g and for SA and PSA (default 9806.65)")
    p.add_argument("--skip-existing", action="store_true",
                   help="leave records whose CSV file exists (resume a run)")
    return p.parse_args(argv)


def main(argv=None):
    args = parse_args(argv)
    import vannoque
    from dask.distributed import Client, LocalCluster, as_completed

    try:
        files = record_files(args.records)
        periods = vannoque.periods(args.periods)
        dampings = vannoque.dampings(args.damping)
    except ValueError as e:
        print("dask_spectra.py: %s" % e, file=sys.stderr)
        return 2
    os.makedirs(args.output, exist_ok=True)
    todo = [f for f in files
            if not (args.skip_existing and os.path.exists(output_path(args.output, f)))]
    record_options = {"format": args.format, "units": args.units, "dt": args.dt,
                      "gravity": args.gravity}

    if args.scheduler:
        cluster = None
        client = Client(args.scheduler)
    else:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                               dashboard_address=None)
        client = Client(cluster)
    failed = 0
    try:
        futures = client.map(spectrum_task, todo, out_dir=args.output, periods=periods,
                             dampings=dampings, method=args.method,
                             record_options=record_options, threads=args.threads)
        for future in as_completed(futures):
            try:
                failure = future.result()
            except Exception as e:  # the task itself broke (a worker lost, say)
                failure = "%s: %s" % (todo[futures.index(future)], e)
            if failure:
                failed += 1
                print(failure, file=sys.stderr)
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    skipped = len(files) - len(todo)
    print("%d records: %d written to %s, %d failed%s" % (
        len(files), len(todo) - failed, args.output, failed,
        ", %d skipped" % skipped if skipped else ""), file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
