import type { Queryable } from './database.js';

export interface Column {
  name: string;
  /** Postgres type name, for example "uuid", "jsonb", "_text" for text[]. */
  type: string;
}

export interface ForeignKey {
  /** Columns of the referencing table, in order. */
  columns: string[];
  /** The referenced table in public, and its columns. */
  references: string;
  referencedColumns: string[];
}

export interface Table {
  name: string;
  columns: Map<string, Column>;
  primaryKey: string[];
  foreignKeys: ForeignKey[];
}

export interface RemoteProcedure {
  name: string;
  /** Argument names in declaration order; all must be named to be callable by name. */
  args: { name: string; type: string; hasDefault: boolean }[];
  returnsSet: boolean;
  /** The table whose rows the procedure returns, if it returns rows of a public table. */
  returnsTable: string | null;
  /** True when it returns a scalar (or void) rather than rows. */
  returnsScalar: boolean;
}

/**
 * What the table interface may name: tables, columns and procedures of the public schema. Every
 * identifier in a request is looked up here before it goes into SQL.
 */
export class Catalog {
  constructor(
    readonly tables: Map<string, Table>,
    readonly procedures: Map<string, RemoteProcedure>,
  ) {}

  static async load(db: Queryable): Promise<Catalog> {
    const columns = await db.query<{ table_name: string; column_name: string; udt_name: string }>(
      `select c.table_name, c.column_name, c.udt_name
         from information_schema.columns c
         join information_schema.tables t on t.table_schema = c.table_schema and t.table_name = c.table_name
        where c.table_schema = 'public' and t.table_type = 'BASE TABLE'
        order by c.table_name, c.ordinal_position`,
    );
    const tables = new Map<string, Table>();
    for (const row of columns.rows) {
      let table = tables.get(row.table_name);
      if (!table) {
        table = { name: row.table_name, columns: new Map(), primaryKey: [], foreignKeys: [] };
        tables.set(row.table_name, table);
      }
      table.columns.set(row.column_name, { name: row.column_name, type: row.udt_name });
    }

    const constraints = await db.query<{
      table_name: string;
      kind: string;
      columns: string[];
      ref_table: string | null;
      ref_columns: string[] | null;
    }>(
      `select cl.relname as table_name, con.contype::text as kind,
              array(select a.attname from unnest(con.conkey) with ordinality k(n, i)
                      join pg_attribute a on a.attrelid = con.conrelid and a.attnum = k.n order by k.i)::text[] as columns,
              rcl.relname as ref_table,
              case when con.confrelid <> 0 then
                array(select a.attname from unnest(con.confkey) with ordinality k(n, i)
                        join pg_attribute a on a.attrelid = con.confrelid and a.attnum = k.n order by k.i)::text[]
              end as ref_columns
         from pg_constraint con
         join pg_class cl on cl.oid = con.conrelid
         join pg_namespace ns on ns.oid = cl.relnamespace
         left join pg_class rcl on rcl.oid = con.confrelid
         left join pg_namespace rns on rns.oid = rcl.relnamespace
        where ns.nspname = 'public' and con.contype in ('p', 'f')
          and (con.contype = 'p' or rns.nspname = 'public')`,
    );
    for (const row of constraints.rows) {
      const table = tables.get(row.table_name);
      if (!table) continue;
      if (row.kind === 'p') table.primaryKey = row.columns;
      else if (row.ref_table && row.ref_columns) {
        table.foreignKeys.push({ columns: row.columns, references: row.ref_table, referencedColumns: row.ref_columns });
      }
    }

    const procs = await db.query<{
      name: string;
      arg_names: string[] | null;
      arg_types: string[];
      nargs: number;
      ndefaults: number;
      returns_set: boolean;
      return_type: string;
      return_kind: string;
    }>(
      `select p.proname as name, p.proargnames::text[] as arg_names,
              array(select format_type(t, null) from unnest(p.proargtypes) t)::text[] as arg_types,
              p.pronargs as nargs, p.pronargdefaults as ndefaults, p.proretset as returns_set,
              rt.typname as return_type, rt.typtype::text as return_kind
         from pg_proc p
         join pg_namespace n on n.oid = p.pronamespace
         join pg_type rt on rt.oid = p.prorettype
        where n.nspname = 'public' and p.prokind = 'f' and rt.typname <> 'trigger'`,
    );
    const procedures = new Map<string, RemoteProcedure>();
    for (const row of procs.rows) {
      const names = row.arg_names ?? [];
      if (names.length < row.nargs || names.slice(0, row.nargs).some((n) => !n)) continue;
      procedures.set(row.name, {
        name: row.name,
        args: row.arg_types.map((type, i) => ({
          name: names[i] as string,
          type,
          hasDefault: i >= row.nargs - row.ndefaults,
        })),
        returnsSet: row.returns_set,
        returnsTable: row.return_kind === 'c' && tables.has(row.return_type) ? row.return_type : null,
        returnsScalar: row.return_kind !== 'c',
      });
    }
    return new Catalog(tables, procedures);
  }
}
