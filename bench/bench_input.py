"""What the two input generators share: the command line and the
parameters file that imports the generated files."""
import os
import sys


def params(main_file, root, message, dsn, messageset):
    return f"""; Benchmark import of {main_file}.
KEL_DB={dsn}
DB_USER=bench
DB_PW=bench
MESSAGESET={messageset}
ROOTELEMENT={root}
MESSAGENAME={message}
INSERTATTRS=Y
[FILELIST]
{main_file}
"""


def run(argv, make_files, params_name, main_file, root, message):
    """Reads N FOLDER [DSN] [MESSAGESET] from argv and writes into FOLDER the
    files that make_files(N) returns (name -> text, main_file among them) and
    the parameters file params_name."""
    if len(argv) < 3:
        sys.stderr.write(f"usage: {os.path.basename(argv[0])} N FOLDER [DSN] [MESSAGESET]\n")
        return 2
    n = int(argv[1])
    folder = argv[2]
    dsn = argv[3] if len(argv) > 3 else "MRBENCH"
    messageset = argv[4] if len(argv) > 4 else "DEMO"
    os.makedirs(folder, exist_ok=True)
    files = dict(make_files(n))
    files[params_name] = params(main_file, root, message, dsn, messageset)
    for name, text in files.items():
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)
    return 0
